// A grain grown by the automaton's components alone, on one process: the mesh
// of the data file, one growth structure, one fixed nucleus and a uniform
// undercooling. Every cell centred in an element starts liquid; each step
// grows the envelopes by the structure's law and lets every cell be
// captured by its neighbours. The grain takes the shape of its envelopes: a
// square with its corners on the crystal axes (a diamond turned by the
// grain's angle), which the program measures and reports.
//
//   essai_automate <data file>
//
// Keys of the block "Automate": "Maillage" (text mesh, relative to the data
// file's folder), "PasCellule", "Temperature", "Dt", "NbPas", "Parametres"
// (the parameter values, one per parameter field of the structure),
// "Germe" ("X", "Y", "Angle" in degrees) and the structure's block
// "Structure" (its law chosen by "LoiCroissance.Type").
//
// With a block "Automate.Zones" the program runs its zone mode instead (see
// essai_zones.cpp), on any number of processes:
//   mpirun -np N essai_automate <data file>
#include <petscsys.h>

#include "automate/DCGrain.h"
#include "automate/DCOctaedre.h"
#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/LoisCroissance.h"
#include "automate/VoisinageCellulaire.h"
#include "donnees/ManagerDeFichier.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace {

double lisReel(ManagerDeFichier& b, const char* cle)
{
  if (!b.existeCle(cle)) ErreurFatale("Erreur : essai_automate, la cle Automate.%s manque\n", cle);
  double x = 0.0;
  b.lireCleFormatee(x, std::string(cle));
  return x;
}

std::unique_ptr<CA::Structure> creeStructure(ManagerDeFichier& bloc)
{
  std::string type;
  if (bloc.existeCle("LoiCroissance.Type")) bloc.lireCleFormatee(type, std::string("LoiCroissance.Type"));
  if (type == "Hunt") return std::make_unique<CA::StructureHunt>(bloc);
  if (type == "Ivantsov") return std::make_unique<CA::StructureIvantsov>(bloc);
  if (type == "BLC_linear") return std::make_unique<CA::StructureBLC_r>(bloc);
  if (type == "Puissance") return std::make_unique<CA::StructurePuissance>(bloc);
  ErreurFatale("Erreur : essai_automate, loi de croissance inconnue '%s'\n", type.c_str());
}

// Is x inside triangle e (vertices own nodes of a mesh on one process)?
bool dansTriangle(const KvPartitionnement::MaillageT& m, int e, const double* x)
{
  const KvPartitionnement::PairOO<int, int>* s = m.donneSommetsElement(e);
  const double* a = m.donneCoordonneesNoeud(s[0].numero);
  const double* b = m.donneCoordonneesNoeud(s[1].numero);
  const double* c = m.donneCoordonneesNoeud(s[2].numero);
  const double d = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
  const double l1 = ((x[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (x[1] - a[1])) / d;
  const double l2 = ((b[0] - a[0]) * (x[1] - a[1]) - (x[0] - a[0]) * (b[1] - a[1])) / d;
  return l1 >= -1e-12 && l2 >= -1e-12 && l1 + l2 <= 1.0 + 1e-12;
}

} // namespace

int essaiZones(ManagerDeFichier& bloc);

int main(int argc, char** argv)
{
  if (argc != 2) ErreurFatale("Erreur : usage : essai_automate <fichier de donnees>\n");
  ManagerDeFichier fichier(argv[1]);
  std::unique_ptr<ManagerDeFichier> bloc(fichier.creeManagerCle("Automate"));
  if (!bloc) ErreurFatale("Erreur : essai_automate, pas de bloc Automate dans %s\n", argv[1]);
  if (bloc->existeCle(std::string("Zones"))) {
    modeVerbeux = false;
    if (PetscInitializeNoArguments() != 0) return 1;
    int statut = 0;
    {
      ContexteParallele contexte(0, PETSC_COMM_WORLD);
      contexteParallele = &contexte;
      statut = essaiZones(*bloc);
      contexteParallele = nullptr;
    }
    PetscFinalize();
    return statut;
  }
  std::string nomMaillage;
  bloc->lireCleFormatee(nomMaillage, std::string("Maillage"));
  const std::string chemin = (std::filesystem::path(argv[1]).parent_path() / nomMaillage).string();
  KvPartitionnement::MaillageT maillage(1, 0, chemin.c_str());
  if (maillage.donneDimension() != 2 || maillage.donneNbSommets() != 3)
    ErreurFatale("Erreur : essai_automate, il faut un maillage de triangles\n");
  const double h = lisReel(*bloc, "PasCellule");
  const double T = lisReel(*bloc, "Temperature");
  const double dt = lisReel(*bloc, "Dt");
  const int nbPas = static_cast<int>(lisReel(*bloc, "NbPas"));
  const double x0[] = {lisReel(*bloc, "Germe.X"), lisReel(*bloc, "Germe.Y")};
  const float angle[] = {static_cast<float>(lisReel(*bloc, "Germe.Angle"))};

  std::unique_ptr<ManagerDeFichier> blocStructure(bloc->creeManagerCle("Structure"));
  std::unique_ptr<CA::Structure> structure = creeStructure(*blocStructure);
  structure->setDimensionEspace(2);
  {
    std::istream* flux = bloc->ouvreFluxCle(std::string("Parametres"));
    for (int i = 0; i < structure->nbChampParametre(); ++i) {
      double v = 0.0;
      if (!(*flux >> v)) ErreurFatale("Erreur : essai_automate, Parametres donne moins de %d valeurs\n", i + 1);
      structure->fixeValeursParametre(i, &v, 1);
    }
    bloc->fermeFlux("Parametres", flux);
  }
  const std::vector<CA::Structure*> structures{structure.get()};

  // The grid over the mesh, its cells stored for every element, all liquid.
  GestionCellulesProfile grille(true, true);
  grille.setMaillage(&maillage);
  double lo[2], hi[2];
  maillage.calculeBoiteLocale(lo, hi);
  const double boite[] = {lo[0], lo[1], hi[0], hi[1]};
  grille.initialise(h, 1.3, boite);
  std::vector<int> elements(maillage.nbElementsLocaux());
  for (int e = 0; e < maillage.nbElementsLocaux(); ++e) elements[e] = e;
  grille.ajouteElements(elements);
  const double* o = grille.donneBoite();
  const std::uint32_t* n = grille.donneNbCellules();
  for (std::uint32_t cy = 0; cy < n[1]; ++cy)
    for (std::uint32_t cx = 0; cx < n[0]; ++cx) {
      const double x[] = {o[0] + (cx + 0.5) * h, o[1] + (cy + 0.5) * h};
      const std::uint32_t k = grille.numeroCellule(x);
      for (int e = 0; e < maillage.nbElementsLocaux(); ++e)
        if (dansTriangle(maillage, e, x)) {
          grille.placeCelluleVerifiee(k, {e, DCLiquide::instance()});
          break;
        }
    }

  // The nucleus: a small envelope in the cell of the given point.
  DCGrain grain(0, 0, 2, angle, false, false);
  const std::uint32_t k0 = grille.numeroCellule(x0);
  EntreeCellule* germe = grille.trouveCellule(k0);
  if (germe == grille.fin()) ErreurFatale("Erreur : essai_automate, le germe n'est pas dans le maillage\n");
  double c0[2];
  grille.centreCellule(k0, c0);
  auto* enveloppe = new DCOctaedre(&grain, h / 10.0, c0, 0.0);
  enveloppe->calculAmax_init(structure->donneMethodeZonePateuse(), h, structure->donneLambda1(), 0);
  germe->donnees = enveloppe;

  VoisinageCellulaire voisinage(2, h, 1, false, structures);
  voisinage.calculeDeplacements(grille.donneDeplacements());
  double travail[32];
  EntreeCellule* voisins[9];
  DonneesCellulaire* vide = nullptr;
  for (int pas = 0; pas < nbPas; ++pas) {
    // Growth at the law's velocity, then one capture sweep.
    for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante())
      if (e->element >= 0 && e->donnees->donneType() == CodeCellule::octaedre) {
        *e->donnees->vitesse(0) = dynamic_cast<CA::StructurePuissance&>(*structure).vitesseAuxValeurs(T);
        e->donnees->croit(dt, 0);
      }
    std::vector<std::uint32_t> aVoir;
    for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante())
      if (e->element >= 0 && e->donnees->estEvolutif()) aVoir.push_back(grille.numeroCourante());
    for (std::uint32_t k : aVoir) {
      grille.setVoisins(k, voisins);
      for (int i = 0; i < 9; ++i) voisinage.setVoisin(i, voisins[i]->element >= 0 ? &voisins[i]->donnees : &vide);
      grille.centreCellule(k, voisinage.donneCoordonnees());
      int nb = 0;
      voisinage.calculeCapture(h, travail, false, T, 0.0, nullptr, 0, false, nb);
    }
  }

  // The grain's shape in its crystal frame: largest L1 over largest L-infinity
  // norm of the solid cells' offsets, 1 for a diamond on the crystal axes.
  const double t = angle[0] * 0.0174532925199433;
  int solides = 0;
  double l1 = 0.0, linf = 0.0;
  for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante()) {
    if (e->element < 0 || e->donnees->donneType() == CodeCellule::liquide) continue;
    ++solides;
    double x[2];
    grille.centreCellule(grille.numeroCourante(), x);
    const double u0 = std::cos(t) * (x[0] - c0[0]) + std::sin(t) * (x[1] - c0[1]);
    const double u1 = -std::sin(t) * (x[0] - c0[0]) + std::cos(t) * (x[1] - c0[1]);
    l1 = std::max(l1, std::fabs(u0) + std::fabs(u1));
    linf = std::max(linf, std::max(std::fabs(u0), std::fabs(u1)));
  }
  const double forme = linf > 0 ? l1 / linf : 0.0;
  std::printf("Cellules solides = %d\n", solides);
  std::printf("Forme = %.3f\n", forme);
  const bool losange = solides > 20 && forme < 1.25;
  std::printf("Forme losange : %s\n", losange ? "oui" : "non");
  // Release the envelopes; the grain and the liquid are shared.
  for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante())
    if (e->element >= 0 && e->donnees && e->donnees != &grain) e->donnees->libere();
  return losange ? 0 : 1;
}
