// The face phase of the assembly on the boundary of a structured cube of
// tetrahedra: for every boundary face, the face vertices are copied into the
// face simplex and the field values of the face row into the value sets, as
// the face loop extracts them, then set_parametres, calcul_b_loc and
// calcul_a_loc; a second series adds each face system to a PETSc block
// matrix and vector (4 x 4 blocks of 4 unknowns, row-major as the PETSc
// assembler hands them), the whole face phase of an assembly. Two face laws, SFLContactUniPen (ten fields, the regularised
// contact linearised about a velocity, matrix and right-hand side) and
// SFLTensionSurface (gamma, the implicit factor, per-face normals and the
// matrix option), against a face solver that only zeroes its face system
// (the loop's own cost: the copies of the law's fields and the zeroing
// every law does, run with each law's fields). Prints the time per face of
// each (best of the runs, each run ten passes over the faces), the ratio of
// each law to the zeroing loop with its fields, and the heap allocations
// per face inside each loop.
//
//   bench_faces [N [runs]]   N^3 cubes of 6 tetrahedra (default 55: 998250)

#include <petscmat.h>

#include "BoucleElements.h"
#include "conditions/CLDefault.h"
#include "maillage/Maillage.h"
#include "solveurs/ConditionLimite.h"
#include "solveurs/SolveurFrontiereLocal.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace bench;

namespace {

// The yardstick: a face solver that only zeroes its face system.
class FaceQuiAnnule : public SolveurFrontiereLocal {
public:
  void initialise(int d, int nn) override
  {
    setBlockSize(blockSizeVolumique);
    setTaille(nn, nn);
    alloue_a_b_loc();
  }
  int set_parametres(Simplex*, int, SimplexChamp**, TabCL*) override
  {
    initialise_a_b_loc();
    return 0;
  }
  void calcul_a_loc() override {}
  void calcul_b_loc() override {}
  const std::string& donneNom() const override
  {
    static const std::string nom = "FaceQuiAnnule";
    return nom;
  }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier*) override { return new FaceQuiAnnule(); }
  SolveurFrontiereLocal* Clone() override { return new FaceQuiAnnule(); }
};

// A boundary face: its row (three vertices, then the element's opposite
// vertex) and its outward unit normal.
struct Face {
  std::array<int, 4> ligne;
  std::array<double, 3> normale;
};

// The faces that only one tetrahedron has.
std::vector<Face> facesFrontiere(const Cube& cube)
{
  // The sorted vertex triple, hashed without overflow whatever the mesh size.
  using Cle = std::array<int, 3>;
  struct Hachage {
    std::size_t operator()(const Cle& c) const
    {
      std::uint64_t h = 1469598103934665603ull;
      for (int v : c) h = (h ^ static_cast<std::uint32_t>(v)) * 1099511628211ull;
      return static_cast<std::size_t>(h);
    }
  };
  auto cle = [](int a, int b, int c) {
    if (a > b) std::swap(a, b);
    if (b > c) std::swap(b, c);
    if (a > b) std::swap(a, b);
    return Cle{a, b, c};
  };
  std::unordered_map<Cle, std::pair<int, long>, Hachage> compte;  // count, element * 4 + opposite vertex
  compte.reserve(static_cast<std::size_t>(cube.nbElements()) * 3);
  for (long e = 0; e < cube.nbElements(); ++e) {
    const int* t = &cube.tetraedres[static_cast<std::size_t>(e) * 4];
    for (int f = 0; f < 4; ++f) {
      auto& entree = compte[cle(t[(f + 1) % 4], t[(f + 2) % 4], t[(f + 3) % 4])];
      ++entree.first;
      entree.second = e * 4 + f;
    }
  }
  std::vector<Face> faces;
  for (const auto& [k, v] : compte) {
    if (v.first != 1) continue;
    const int* t = &cube.tetraedres[static_cast<std::size_t>(v.second / 4) * 4];
    const int f = static_cast<int>(v.second % 4);
    Face face{{t[(f + 1) % 4], t[(f + 2) % 4], t[(f + 3) % 4], t[f]}, {0, 0, 0}};
    const double* x[4];
    for (int s = 0; s < 4; ++s) x[s] = &cube.noeuds[static_cast<std::size_t>(face.ligne[s]) * 3];
    double e1[3], e2[3], h[3];
    for (int a = 0; a < 3; ++a) {
      e1[a] = x[1][a] - x[0][a];
      e2[a] = x[2][a] - x[0][a];
      h[a] = x[3][a] - x[0][a];
    }
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Away from the opposite vertex.
    const double signe = n[0] * h[0] + n[1] * h[1] + n[2] * h[2] > 0 ? -1.0 : 1.0;
    for (int a = 0; a < 3; ++a) face.normale[a] = signe * n[a] / l;
    faces.push_back(face);
  }
  // In the order of their rows, as a mesh lists them.
  std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.ligne < b.ligne; });
  return faces;
}

std::unique_ptr<SolveurFrontiereLocal> creeLoi(const std::filesystem::path& dossier, const char* type, int nbChamps)
{
  const auto fichier = dossier / "frontiere.kwd";
  std::ofstream(fichier) << "{ SolveurFrontiereLocal= { Type= " << type << " } { NbChampParametre= " << nbChamps
                         << " } }\n";
  ManagerDeFichier racine(fichier.string());
  std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle("SolveurFrontiereLocal"));
  std::unique_ptr<SolveurFrontiereLocal> s(SolveurFrontiereLocal::creeSolveurFrontiereLocal(bloc.get()));
  s->setBlockSizeVolumique(4);
  s->initialise(3, 4);
  return s;
}

std::unique_ptr<SimplexChampDefaut> constante(const std::vector<double>& v)
{
  std::unique_ptr<SimplexChampDefaut> s(creeSimplexChamp(0, static_cast<int>(v.size()), 1));
  std::copy(v.begin(), v.end(), s->getValeursNoeud(0));
  return s;
}

}  // namespace

int main(int argc, char** argv)
{
  const Lancement lancement(argc, argv, "nuv_bench_faces");
  if (!lancement.valide) return 1;
  if (PetscInitializeNoArguments() != 0) return 1;
  const int n = lancement.n, essais = lancement.essais;
  const Cube cube(n);
  const std::vector<Face> faces = facesFrontiere(cube);
  // Passes over the faces per timed run, so that a run lasts long enough.
  const int passes = 10;

  // Node fields: a velocity, the contact distance and indicator.
  const int nbNoeuds = cube.nbNoeuds();
  std::vector<double> vitesse(static_cast<std::size_t>(nbNoeuds) * 3), distance(static_cast<std::size_t>(nbNoeuds));
  for (int k = 0; k < nbNoeuds; ++k) {
    const double* x = &cube.noeuds[static_cast<std::size_t>(k) * 3];
    vitesse[k * 3 + 0] = 0.1 * x[1] - 0.05;
    vitesse[k * 3 + 1] = -0.2 + 0.3 * x[2];
    vitesse[k * 3 + 2] = 0.05 * x[0];
    distance[k] = 0.02 - 0.04 * x[2];
  }

  std::unique_ptr<SolveurFrontiereLocal> zero(new FaceQuiAnnule());
  zero->setBlockSizeVolumique(4);
  zero->initialise(3, 4);
  std::unique_ptr<SolveurFrontiereLocal> contact = creeLoi(lancement.dossier, "SFLContactUniPen", 10);
  std::unique_ptr<SolveurFrontiereLocal> tension = creeLoi(lancement.dossier, "SFLTensionSurface", 4);

  std::unique_ptr<Simplex> face(Simplex::creeSimplex(3, 3));
  const int* ordre = tableFacesLocales(4) + 9;
  CLDefault libre;
  TabCL conditions(4);
  for (int i = 0; i < 4; ++i) *conditions.donneCL(i) = &libre;

  // UniPen: eps, chi, o, W, n, Dt, v, a, r1, r2, at the face row's nodes
  // where a field varies.
  std::unique_ptr<SimplexChampDefaut> eps = constante({1e3}), chi(creeSimplexChamp(1, 1, 4)),
                                      o(creeSimplexChamp(1, 1, 4)), W = constante({0, 0, 0}),
                                      nContact = constante({0, 0, 0}), dt = constante({0.01}),
                                      v(creeSimplexChamp(1, 3, 4)), a = constante({1e-3}), r1 = constante({1}),
                                      r2 = constante({1});
  std::vector<SimplexChamp*> champsContact{eps.get(), chi.get(), o.get(), W.get(), nContact.get(),
                                           dt.get(),  v.get(),   a.get(), r1.get(), r2.get()};
  // Tension: gamma, the implicit factor, the face's normal, option 0.
  std::unique_ptr<SimplexChampDefaut> gamma = constante({0.07}), implicite = constante({0.5}),
                                      nTension = constante({0, 0, 0}), option = constante({0});
  std::vector<SimplexChamp*> champsTension{gamma.get(), implicite.get(), nTension.get(), option.get()};

  // Each law's face row extraction: its own fields at the row's nodes.
  auto remplitContact = [&](const Face& f) {
    for (int s = 0; s < 4; ++s) {
      const std::size_t k = static_cast<std::size_t>(f.ligne[static_cast<std::size_t>(s)]);
      chi->getValeursNoeud(s)[0] = s < 3 ? 1.0 : 0.0;
      o->getValeursNoeud(s)[0] = distance[k];
      std::copy_n(&vitesse[k * 3], 3, v->getValeursNoeud(s));
    }
    std::copy(f.normale.begin(), f.normale.end(), nContact->getValeursNoeud(0));
  };
  auto remplitTension = [&](const Face& f) {
    std::copy(f.normale.begin(), f.normale.end(), nTension->getValeursNoeud(0));
  };
  // The global system of the faces: block rows of the face rows' nodes,
  // preallocated with their face neighbours.
  std::vector<std::set<int>> voisins(static_cast<std::size_t>(nbNoeuds));
  for (const Face& f : faces)
    for (int a : f.ligne)
      for (int b : f.ligne) voisins[static_cast<std::size_t>(a)].insert(b);
  std::vector<PetscInt> nnz(static_cast<std::size_t>(nbNoeuds));
  for (int k = 0; k < nbNoeuds; ++k) nnz[static_cast<std::size_t>(k)] = static_cast<PetscInt>(voisins[k].size());
  Mat A;
  Vec B;
  MatCreateSeqBAIJ(PETSC_COMM_SELF, 4, 4 * nbNoeuds, 4 * nbNoeuds, 0, nnz.data(), &A);
  MatSetOption(A, MAT_NEW_NONZERO_ALLOCATION_ERR, PETSC_TRUE);
  VecCreateSeq(PETSC_COMM_SELF, 4 * nbNoeuds, &B);
  std::vector<double> enLignes(16 * 16);
  // Adds the face system, its blocks (i, j) turned row-major.
  auto ajoute = [&](SolveurFrontiereLocal& loi, const Face& f) {
    const double* a = loi.donneA_loc();
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k)
          for (int l = 0; l < 4; ++l)
            enLignes[static_cast<std::size_t>((i * 4 + k) * 16 + j * 4 + l)] = a[((i * 4 + j) * 4 + k) * 4 + l];
    const PetscInt lignes[4] = {f.ligne[0], f.ligne[1], f.ligne[2], f.ligne[3]};
    MatSetValuesBlocked(A, 4, lignes, 4, lignes, enLignes.data(), ADD_VALUES);
    VecSetValuesBlocked(B, 4, lignes, loi.donneB_loc(), ADD_VALUES);
  };
  auto boucle = [&](SolveurFrontiereLocal& loi, std::vector<SimplexChamp*>& champs, const auto& remplit,
                    bool assemble) {
    const unsigned long long avant = allocations;
    double somme = 0.0;
    const auto debut = std::chrono::steady_clock::now();
    for (int p = 0; p < passes; ++p)
      for (const Face& f : faces) {
        for (int t = 0; t < 3; ++t)
          std::copy_n(&cube.noeuds[static_cast<std::size_t>(f.ligne[static_cast<std::size_t>(ordre[t])]) * 3], 3,
                      face->donneNoeud(t));
        remplit(f);
        loi.set_parametres(face.get(), static_cast<int>(champs.size()), champs.data(), &conditions);
        loi.calcul_b_loc();
        loi.calcul_a_loc();
        if (assemble) ajoute(loi, f);
        somme += loi.donneA_loc()[5] + loi.donneB_loc()[1];
      }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    return Mesure{s, allocations - avant, somme};
  };

  // The yardstick runs the same loop with each law's extraction; without,
  // then with the assembly.
  Mesure mesures[2][4];
  auto garde = [](Mesure& meilleur, const Mesure& m) {
    if (m.secondes < meilleur.secondes) meilleur = m;
  };
  for (int r = 0; r < essais; ++r)
    for (int assemble = 0; assemble < 2; ++assemble) {
      Mesure* m = mesures[assemble];
      garde(m[0], boucle(*zero, champsContact, remplitContact, assemble));
      garde(m[1], boucle(*contact, champsContact, remplitContact, assemble));
      garde(m[2], boucle(*zero, champsTension, remplitTension, assemble));
      garde(m[3], boucle(*tension, champsTension, remplitTension, assemble));
    }
  const double nf = static_cast<double>(faces.size()) * passes;
  auto ns = [nf](const Mesure& m) { return m.secondes / nf * 1e9; };
  auto parFace = [nf](const Mesure& m) { return static_cast<double>(m.allocations) / nf; };
  std::printf("tetraedres %ld\n", cube.nbElements());
  std::printf("faces_frontiere %zu\n", faces.size());
  for (int assemble = 0; assemble < 2; ++assemble) {
    const Mesure* m = mesures[assemble];
    const char* suffixe = assemble ? "_assemble" : "";
    std::printf("zero_champs_contact_par_face%s %.1f ns\n", suffixe, ns(m[0]));
    std::printf("contact_unipen_par_face%s %.1f ns\n", suffixe, ns(m[1]));
    std::printf("zero_champs_tension_par_face%s %.1f ns\n", suffixe, ns(m[2]));
    std::printf("tension_surface_par_face%s %.1f ns\n", suffixe, ns(m[3]));
    std::printf("rapport_contact_sur_zero%s %.3f\n", suffixe, m[1].secondes / m[0].secondes);
    std::printf("rapport_tension_sur_zero%s %.3f\n", suffixe, m[3].secondes / m[2].secondes);
    std::printf("allocations_par_face%s zero %.3g %.3g contact %.3g tension %.3g\n", suffixe, parFace(m[0]),
                parFace(m[2]), parFace(m[1]), parFace(m[3]));
  }
  // Keeps the loops' results alive.
  double norme = 0.0;
  VecNorm(B, NORM_2, &norme);
  std::printf("controle %.6e %.6e %.6e\n", mesures[0][1].somme, mesures[0][3].somme, norme);
  MatDestroy(&A);
  VecDestroy(&B);
  PetscFinalize();
  return 0;
}
