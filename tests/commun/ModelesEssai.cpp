/*
 * Implements the test models that a keyword file can name: some report that they ran, some check a
 * field or mesh against a known answer, and some drive a mesh model's remeshing, repartitioning,
 * removal or field transfer. enregistreModelesEssai builds one prototype per type. The field
 * checks work on own entities, combine their results with MPI reductions and print a verdict on
 * the master, so every process must reach the same reductions in the same order. The mesh drivers
 * find their target by name when they run, not when they are built.
 */
#include "ModelesEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Simplex.h"
#include "modeles/ModeleMaillage.h"
#include "parallele/MaillageT.h"
#include "parallele/VerificationMaillage.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Drapeaux.h"

#include <petscsys.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <istream>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

ModeleEssai::ModeleEssai(Exemplaire e) : Modele(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

// Goes through the protected two-argument base constructor, so the prototype is registered under
// this class's nomType and the base prints nothing.
ModeleEssaiReprise::ModeleEssaiReprise(Exemplaire e) : ModeleEssai(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleEssaiMaillage::ModeleEssaiMaillage(Exemplaire e) : ModeleEssai(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

// Keys are numbered from 0 without gaps, since the loop stops at the first missing index: with
// Modele[0], Modele[1] and Modele[3], the last is ignored. The list is appended to, so a second
// call would make each sub-model run twice. Unlike Resoudre, this expects bloc to be set.
void ModeleEssai::MiseEnRelation()
{
  for (int k = 0; bloc->existeCle("Dependance.Modele[%d]", k); ++k) {
    std::string nomModele;
    bloc->lireCleFormatee(nomModele, "Dependance.Modele[%d]", k);
    Modele* modele = trouveModele(nomModele.c_str());
    if (modele == nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s n'existe pas\n", nomModele.c_str());
    sousModeles.push_back(modele);
  }
}

void ModeleEssai::Activation()
{
  if (estProcesseurMaitre()) std::printf("ModeleEssai active : %s\n", nom.c_str());
}

// The optional actions come in a fixed order: stream, exception, signal, sub-models, then the
// reduction. An exception therefore leaves before any sub-model runs and before the collective
// call, which the other processes would wait in if they did not throw too.
void ModeleEssai::Resoudre()
{
  Modele::Resoudre();
  if (bloc && bloc->existeCle("Data.Cle")) {
    std::string cle;
    // The value of Data.Cle is itself the name of a key; that second key is the one opened, and
    // the stream is closed under the same name.
    bloc->lireCleFormatee(cle, "Data.Cle");
    std::istream* flux = bloc->ouvreFluxCle(cle);
    bloc->fermeFlux(cle.c_str(), flux);
  }
  if (bloc && bloc->existeCle("Data.Exception")) {
    std::string texte;
    bloc->lireCleFormatee(texte, "Data.Exception");
    throw std::runtime_error(texte);
  }
  if (bloc && bloc->existeCle("Data.Signal")) {
    int numero = 0;
    bloc->lireCleFormatee(numero, "Data.Signal");
    // If a handler for this signal returns, the run simply goes on with the sub-models.
    std::raise(numero);
  }
  for (Modele* modele : sousModeles) modele->ResoudreSiActif();
  // Each process contributes 1, so the total is the size of the communicator: 4 processes print 4.
  // It also shows that all of them got this far.
  int un = 1, total = 0;
  MPI_Allreduce(&un, &total, 1, MPI_INT, MPI_SUM, contexteParallele->donneCommunicateur());
  if (estProcesseurMaitre()) std::printf("ModeleEssai resolu : %s sur %d processus\n", nom.c_str(), total);
}

ModeleEssaiChampLineaire::ModeleEssaiChampLineaire(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

void ModeleEssaiChampLineaire::Resoudre()
{
  Modele::Resoudre();
  double c[4] = {0.0, 0.0, 0.0, 0.0};
  std::istream* flux = bloc->ouvreFluxCle("Data.Coefficients");
  *flux >> c[0] >> c[1] >> c[2] >> c[3];
  // The state is saved before the stream is closed. One failed extraction makes the following ones
  // fail too, so this single test covers all four coefficients.
  const bool lu = static_cast<bool>(*flux);
  bloc->fermeFlux("Data.Coefficients", flux);
  double tolerance = 1e-6;
  if (bloc->existeCle("Data.Tolerance")) bloc->lireCleFormatee(tolerance, "Data.Tolerance");
  int composante = 0;
  if (bloc->existeCle("Data.Composante")) bloc->lireCleFormatee(composante, "Data.Composante");
  // The field count is tested before donneChampParametre(0) is used, and short-circuit evaluation
  // keeps that order. Composante is counted from 0, so it must stay below the number of
  // components.
  if (!lu || nbChampsParametres() < 1 || !donnePartitionnement() || composante < 0 ||
      composante >= donneChampParametre(0)->getNbComposantes())
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : EssaiChampLineaire %s mal decrit\n", nom.c_str());
  Champ_Par* champ = donneChampParametre(0);
  KvPartitionnement::MaillageT* maillage = donnePartitionnement()->donneMaillage();
  const int d = maillage->donneDimension();
  // Whoever wrote the field must have updated its ghost copies: a fresh
  // update from the owners changes none of them.
  const int nc = champ->getNbComposantes();
  // Values are stored entity by entity, nc at a time, with the ghosts after the own entities. With
  // nc = 3, 10 as the end index and 12 in total, the ghosts are entries 30 to 35. They are copied
  // because the update below overwrites them.
  const double* valeurs = champ->getValeurs();
  const std::vector<double> fantomes(valeurs + champ->getIndiceFin() * nc,
                                     valeurs + champ->getNbTotal() * nc);
  champ->miseAJourRecouvrement();
  int perimes = 0;
  // The negated equality also counts a NaN as stale, whereas != on copies that are both NaN would
  // do the same but a tolerance test would not be exact.
  for (std::size_t i = 0; i < fantomes.size(); ++i)
    if (!(fantomes[i] == champ->getValeurs()[champ->getIndiceFin() * nc + static_cast<int>(i)])) ++perimes;
  // Own nodes only: each node counts once over the processes.
  double ecart[2] = {0.0, 0.0};  // largest gap, and 1 when a value is not a number
  double somme[2] = {0.0, 0.0};  // sum of the values, node count
  double x[3] = {0.0, 0.0, 0.0};
  for (int k = champ->getIndiceDebut(); k < champ->getIndiceFin(); ++k) {
    maillage->donnePosition(k, champ->getEntite(), x);
    // Coefficients beyond the mesh dimension are not used. With coefficients 1 2 3 4 in 2D, the
    // point (0.5, 1) expects 1 + 2 * 0.5 + 3 * 1 = 5.
    double attendu = c[0];
    for (int a = 0; a < d; ++a) attendu += c[a + 1] * x[a];
    const double v = champ->getValeur(k, composante);
    // std::max keeps its first argument when the second is NaN, so the gap alone would hide a bad
    // value. The separate flag carries it to the verdict.
    if (std::isnan(v)) ecart[1] = 1.0;
    ecart[0] = std::max(ecart[0], std::fabs(v - attendu));
    somme[0] += v;
    somme[1] += 1.0;
  }
  MPI_Comm comm = contexteParallele->donneCommunicateur();
  // The gap and the NaN flag both combine by maximum, which lets one call reduce them together.
  // The sum and the node count need their own call.
  MPI_Allreduce(MPI_IN_PLACE, ecart, 2, MPI_DOUBLE, MPI_MAX, comm);
  MPI_Allreduce(MPI_IN_PLACE, somme, 2, MPI_DOUBLE, MPI_SUM, comm);
  MPI_Allreduce(MPI_IN_PLACE, &perimes, 1, MPI_INT, MPI_SUM, comm);
  if (estProcesseurMaitre()) {
    std::printf("Copies fantomes egales aux proprietaires : %s (%d perimees)\n", perimes == 0 ? "oui" : "non", perimes);
    std::printf("Ecart maximal a la solution lineaire : %.3e sur %.0f noeuds\n", ecart[0], somme[1]);
    std::printf("Solution lineaire a %g pres : %s\n", tolerance,
                ecart[1] == 0.0 && ecart[0] <= tolerance ? "oui" : "non");
    std::printf("Somme de %s : %.4f\n", champ->donneNom(), somme[0]);
  }
}

ModeleEssaiChampElements::ModeleEssaiChampElements(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

// Computes sums that do not depend on how elements are shared out, apart from rounding, by
// visiting own elements only. The ghost test comes first and compares the copies held on entry
// with those a fresh update brings.
void ModeleEssaiChampElements::Resoudre()
{
  Modele::Resoudre();
  if (nbChampsParametres() < 1 || !donnePartitionnement())
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : EssaiChampElements %s mal decrit\n", nom.c_str());
  Champ_Par* champ = donneChampParametre(0);
  KvPartitionnement::MaillageT* maillage = donnePartitionnement()->donneMaillage();
  const int nc = champ->getNbComposantes();
  const double* valeurs = champ->getValeurs();
  const std::vector<double> fantomes(valeurs + champ->getIndiceFin() * nc, valeurs + champ->getNbTotal() * nc);
  champ->miseAJourRecouvrement();
  int perimes = 0;
  for (std::size_t i = 0; i < fantomes.size(); ++i)
    if (!(fantomes[i] == champ->getValeurs()[champ->getIndiceFin() * nc + static_cast<int>(i)])) ++perimes;
  std::unique_ptr<Simplex> element(maillage->creeSimplex());
  const int d = maillage->donneDimension();
  double sommes[4] = {0.0, 0.0, 0.0, 0.0};  // count, sum, x moment, y moment
  // Storing the maximum negated lets one MPI_MIN reduce both ends: values 2 and 5 give 2 and -5,
  // printed as 2 and 5. The infinite start values let a process without elements take part without
  // affecting the result.
  double extremes[2] = {HUGE_VAL, HUGE_VAL};  // min, -max
  for (int k = champ->getIndiceDebut(); k < champ->getIndiceFin(); ++k) {
    maillage->remplitSimplex(k, element.get());
    // A boundary-face row stands at the centre of its face: its last node is
    // a placeholder at the largest finite double.
    const int n = element->getNbNoeuds();
    // reels is the number of real nodes, and the centre is their mean. In 2D a triangle averages 3
    // nodes, while a boundary-face row averages the 2 ends of its edge; including the placeholder
    // would ruin the moments.
    const int reels = element->donneNoeud(n - 1)[0] == std::numeric_limits<double>::max() ? n - 1 : n;
    double centre[3] = {0.0, 0.0, 0.0};
    for (int j = 0; j < reels; ++j)
      for (int x = 0; x < d; ++x) centre[x] += element->donneNoeud(j)[x] / reels;
    const double v = champ->getValeur(k, 0);
    sommes[0] += 1.0;
    sommes[1] += v;
    sommes[2] += v * centre[0];
    if (d > 1) sommes[3] += v * centre[1];
    extremes[0] = std::min(extremes[0], v);
    extremes[1] = std::min(extremes[1], -v);
  }
  MPI_Comm comm = contexteParallele->donneCommunicateur();
  MPI_Allreduce(MPI_IN_PLACE, sommes, 4, MPI_DOUBLE, MPI_SUM, comm);
  MPI_Allreduce(MPI_IN_PLACE, extremes, 2, MPI_DOUBLE, MPI_MIN, comm);
  MPI_Allreduce(MPI_IN_PLACE, &perimes, 1, MPI_INT, MPI_SUM, comm);
  if (estProcesseurMaitre()) {
    const char* n = champ->donneNom();
    std::printf("Copies fantomes egales aux proprietaires : %s (%d perimees)\n", perimes == 0 ? "oui" : "non", perimes);
    std::printf("Elements de %s : %.0f\n", n, sommes[0]);
    std::printf("Somme de %s : %.10f\n", n, sommes[1]);
    std::printf("Moments de %s : %.10f %.10f\n", n, sommes[2], sommes[3]);
    std::printf("Extremes de %s : %.10f %.10f\n", n, extremes[0], -extremes[1]);
  }
  // The sum against a value known in closed form, closer than ten decimals.
  if (bloc->existeCle("Data.Attendu")) {
    double attendu = 0.0, tolerance = 1e-12;
    bloc->lireCleFormatee(attendu, "Data.Attendu");
    if (bloc->existeCle("Data.Tolerance")) bloc->lireCleFormatee(tolerance, "Data.Tolerance");
    if (estProcesseurMaitre())
      std::printf("Somme de %s a %g pres de %.10f : %s\n", champ->donneNom(), tolerance, attendu,
                  std::fabs(sommes[1] - attendu) <= tolerance ? "oui" : "non");
  }
}

ModeleEssaiCavite::ModeleEssaiCavite(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

namespace {

using Paire = KvPartitionnement::PairOO<int, int>;

// Local index of an element vertex: its number when own, after the own
// nodes when a ghost.
int indiceSommet(const KvPartitionnement::MaillageT& m, const Paire& sommet)
{
  return sommet.proc == m.donneRang() ? sommet.numero : m.numeroLocalNoeud(sommet.numero, sommet.proc);
}

// Half the length of the cross product of two edges, so the vertex order does not matter. For
// (0,0,0), (1,0,0), (0,1,0) the product is (0,0,1) and the area 0.5. Each point must have three
// coordinates.
double aireTriangle(const double* a, const double* b, const double* c)
{
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return 0.5 * std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
}

// The value and the height of the extreme of u_x over all processes; the
// lowest height when several processes hold the same value.
void extremeGlobal(double& valeur, double& z, MPI_Op operation, MPI_Comm comm)
{
  double global = valeur;
  MPI_Allreduce(MPI_IN_PLACE, &global, 1, MPI_DOUBLE, operation, comm);
  // Exact comparison works because the reduced value is one of the local values. A process that
  // does not hold it offers HUGE_VAL and so cannot win the minimum: with -0.2 at z = 0.5 and -0.3
  // at z = 0.4, the heights offered for the minimum are infinity and 0.4.
  double hauteur = valeur == global ? z : HUGE_VAL;
  MPI_Allreduce(MPI_IN_PLACE, &hauteur, 1, MPI_DOUBLE, MPI_MIN, comm);
  valeur = global;
  z = hauteur;
}

} // namespace

// Works in three stages: a pass over own nodes, a pass over own elements for the flows, then the
// reductions and the report. The geometry is taken as the unit cube, with walls at 0 and 1 in each
// direction.
void ModeleEssaiCavite::Resoudre()
{
  Modele::Resoudre();
  double tolerance = 1e-8, rapportMax = 1e-2;
  int divisions = 8;
  if (bloc->existeCle("Data.Tolerance")) bloc->lireCleFormatee(tolerance, "Data.Tolerance");
  if (bloc->existeCle("Data.RapportDebit")) bloc->lireCleFormatee(rapportMax, "Data.RapportDebit");
  if (bloc->existeCle("Data.Divisions")) bloc->lireCleFormatee(divisions, "Data.Divisions");
  KvPartitionnement::MaillageT* maillage = donnePartitionnement() ? donnePartitionnement()->donneMaillage() : nullptr;
  // The element pass relies on four-vertex elements in 3D, and at least 2 divisions are needed for
  // one inner plane to exist. The mesh is tested for null before it is used.
  if (nbChampsParametres() < 2 || !maillage || maillage->donneDimension() != 3 || maillage->donneNbSommets() != 4 ||
      donneChampParametre(0)->getNbComposantes() != 3 || divisions < 2)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : EssaiCavite %s mal decrit\n", nom.c_str());
  Champ_Par* u = donneChampParametre(0);
  const Champ_Par* p = donneChampParametre(1);
  // The elements below read the velocity at their ghost vertices.
  u->miseAJourRecouvrement();
  const KvPartitionnement::MaillageT& m = *maillage;
  const double eps = 1e-9;
  auto proche = [&](double a, double b) { return std::fabs(a - b) < eps; };

  // Nodes: boundary velocity, zero pressures, the vertical centre line, sums.
  double ecart = 0.0, zeros = 0.0, coinNul = 0.0, carres[2] = {0.0, 0.0};
  double uMin = HUGE_VAL, zMin = HUGE_VAL, uMax = -HUGE_VAL, zMax = HUGE_VAL;
  for (int k = u->getIndiceDebut(); k < u->getIndiceFin(); ++k) {
    const double* x = m.donneCoordonneesNoeud(k);
    bool bord = false, interieurFace = true;
    for (int a = 0; a < 3; ++a) {
      const bool surParoi = x[a] < eps || x[a] > 1.0 - eps;
      bord = bord || surParoi;
      // Only x and y count here, so that on the lid this tells its inside from its edges: (0.5,
      // 0.5, 1) expects u_x = 1, but (0, 0.5, 1) expects 0.
      if (a < 2) interieurFace = interieurFace && !surParoi;
    }
    const double v[3] = {u->getValeur(k, 0), u->getValeur(k, 1), u->getValeur(k, 2)};
    if (bord) {
      const double lid = x[2] > 1.0 - eps && interieurFace ? 1.0 : 0.0;
      const double attendu[3] = {lid, 0.0, 0.0};
      // A NaN is turned into an infinite gap, because std::max would otherwise drop it and the
      // wall test would pass.
      for (int c = 0; c < 3; ++c) ecart = std::max(ecart, std::isnan(v[c]) ? HUGE_VAL : std::fabs(v[c] - attendu[c]));
    }
    // The pressure is read with the velocity's node index, so both fields must be numbered on the
    // same nodes.
    const double pk = p->getValeur(k, 0);
    if (pk == 0.0) zeros += 1.0;
    if (x[0] < eps && x[1] < eps && x[2] < eps && pk == 0.0) coinNul = 1.0;
    // Excluding the boundary removes both ends of the line, in particular the lid point, whose
    // imposed u_x = 1 would otherwise compete for the maximum.
    if (!bord && proche(x[0], 0.5) && proche(x[1], 0.5)) {
      if (v[0] < uMin) uMin = v[0], zMin = x[2];
      if (v[0] > uMax) uMax = v[0], zMax = x[2];
    }
    carres[0] += v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    carres[1] += pk * pk;
  }

  // Faces of own elements on the planes z = k / divisions (u_z) and x = 1/2
  // (|u_x|), each counted by the element on its lower side only, so once.
  std::vector<double> debits(static_cast<std::size_t>(divisions), 0.0);  // entry 0: the recirculation
  for (int e = 0; e < m.nbElementsLocaux(); ++e) {
    const Paire* ligne = m.connectivite() + static_cast<std::ptrdiff_t>(e) * 4;
    const double* x[4];
    int indice[4];
    for (int i = 0; i < 4; ++i) {
      indice[i] = indiceSommet(m, ligne[i]);
      // Position among the ghosts, negative for an own node. With first index 1 and 100 own nodes,
      // index 100 gives -1 and index 101 gives 0, the first entry of the external coordinates,
      // packed three per ghost.
      const int fantome = indice[i] - m.donnePremierIndice() - m.donneNbNoeuds();
      if (indice[i] < m.donnePremierIndice() || fantome >= m.nbNoeudsRecouvrement())
        ErreurFatale("Erreur : EssaiCavite %s : un sommet n'est pas un noeud de ce processus\n", nom.c_str());
      x[i] = fantome < 0 ? m.donneCoordonneesNoeud(indice[i]) : m.donneCoordonneesExternes() + fantome * 3;
    }
    for (int o = 0; o < 4; ++o) {
      // The three vertices of the face opposite vertex o, taken modulo 4: o = 2 gives 3, 0, 1.
      const int a = (o + 1) % 4, b = (o + 2) % 4, c = (o + 3) % 4;
      const double aire = aireTriangle(x[a], x[b], x[c]);
      if (proche(x[a][2], x[b][2]) && proche(x[a][2], x[c][2]) && x[o][2] < x[a][2]) {
        // Keeps faces lying on an inner plane. With 8 divisions, z = 0.25 gives k = 2 and is
        // counted in entry 2, while z = 0.3 gives 2.4 and is rejected. The bounds leave out the
        // bottom and the lid and keep entry 0 free for the recirculation.
        const double k = x[a][2] * divisions;
        const int plan = static_cast<int>(std::lround(k));
        if (plan > 0 && plan < divisions && std::fabs(k - plan) < eps)
          debits[plan] += aire * (u->getValeur(indice[a], 2) + u->getValeur(indice[b], 2) + u->getValeur(indice[c], 2)) / 3.0;
      }
      if (proche(x[a][0], 0.5) && proche(x[b][0], 0.5) && proche(x[c][0], 0.5) && x[o][0] < 0.5)
        debits[0] += aire * (std::fabs(u->getValeur(indice[a], 0)) + std::fabs(u->getValeur(indice[b], 0)) +
                             std::fabs(u->getValeur(indice[c], 0))) / 6.0;
    }
  }

  MPI_Comm comm = contexteParallele->donneCommunicateur();
  MPI_Allreduce(MPI_IN_PLACE, &ecart, 1, MPI_DOUBLE, MPI_MAX, comm);
  // Each node is owned by one process, so the summed corner flag is 1 when the corner pressure is
  // exactly zero and 0 otherwise.
  double nuls[2] = {zeros, coinNul};
  MPI_Allreduce(MPI_IN_PLACE, nuls, 2, MPI_DOUBLE, MPI_SUM, comm);
  MPI_Allreduce(MPI_IN_PLACE, carres, 2, MPI_DOUBLE, MPI_SUM, comm);
  MPI_Allreduce(MPI_IN_PLACE, debits.data(), divisions, MPI_DOUBLE, MPI_SUM, comm);
  extremeGlobal(uMin, zMin, MPI_MIN, comm);
  extremeGlobal(uMax, zMax, MPI_MAX, comm);
  double debitMax = 0.0;
  // Absolute values are taken after the reduction: each process holds a signed part of a plane's
  // flow, and the parts must be allowed to cancel first.
  for (int k = 1; k < divisions; ++k) debitMax = std::max(debitMax, std::fabs(debits[k]));
  if (estProcesseurMaitre()) {
    std::printf("Ecart maximal de la vitesse aux parois : %.3e\n", ecart);
    std::printf("Vitesse aux parois a %g pres : %s\n", tolerance, ecart <= tolerance ? "oui" : "non");
    std::printf("Noeuds de pression nulle : %.0f, dont le coin (0, 0, 0) : %s\n", nuls[0], nuls[1] == 1.0 ? "oui" : "non");
    std::printf("Debit de recirculation : %.4f\n", debits[0]);
    std::printf("Debit maximal a travers un plan horizontal : %.3e\n", debitMax);
    // Requiring a positive recirculation keeps a fluid at rest from passing, since 0 <= rapportMax
    // * 0 holds.
    std::printf("Debit a travers les plans horizontaux sous %g fois la recirculation : %s\n", rapportMax,
                debits[0] > 0.0 && debitMax <= rapportMax * debits[0] ? "oui" : "non");
    std::printf("Verticale centrale : u_x minimal %.4f a z = %.4f, maximal %.4f a z = %.4f\n", uMin, zMin, uMax, zMax);
    // The lid drives the fluid towards +x, so the return flow, where u_x is negative, must lie
    // below the strongest forward flow.
    std::printf("Tourbillon dans le sens du couvercle : %s\n", uMin < 0.0 && uMax > 0.0 && zMin < zMax ? "oui" : "non");
    std::printf("Sommes des carres : vitesse %.6e, pression %.6e\n", carres[0], carres[1]);
  }
}

ModeleEssaiFichier::ModeleEssaiFichier(Exemplaire e) : Modele(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

// The members' defaults, an empty name and increment 0, fail the test below, so leaving out either
// key stops the run at construction rather than at the first run.
ModeleEssaiFichier::ModeleEssaiFichier(ManagerDeFichier* bloc_) : Modele(bloc_)
{
  if (bloc->existeCle("Data.Fichier")) bloc->lireCleFormatee(nomFichier, "Data.Fichier");
  if (bloc->existeCle("Data.Increment")) bloc->lireCleFormatee(increment, "Data.Increment");
  if (nomFichier.empty() || increment < 1)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s attend Data.Fichier et Data.Increment >= 1\n",
                         nom.c_str());
}

void ModeleEssaiFichier::Resoudre()
{
  Modele::Resoudre();
  // The increment comes before the master test, so every process counts its runs. Equality makes
  // the action happen once: with Data.Increment = 3, runs 1 and 2 do nothing and run 3 creates the
  // file. Opening the stream is enough to create it, and an existing file is emptied.
  if (++nbRuns == increment && estProcesseurMaitre()) {
    std::ofstream fichier(nomFichier);
    if (!fichier) ErreurFatale("Erreur : le modele %s ne peut pas creer %s\n", nom.c_str(), nomFichier.c_str());
  }
}

ModeleEssaiRemaillage::ModeleEssaiRemaillage(Exemplaire e) : Modele(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleEssaiRemaillage::ModeleEssaiRemaillage(ManagerDeFichier* bloc_) : Modele(bloc_)
{
  if (bloc->existeCle("Data.Maillage")) bloc->lireCleFormatee(nomMaillage, "Data.Maillage");
  if (bloc->existeCle("Data.Script")) bloc->lireCleFormatee(script, "Data.Script");
  if (bloc->existeCle("Data.Zone")) bloc->lireCleFormatee(zone, "Data.Zone");
}

void ModeleEssaiRemaillage::Resoudre()
{
  // The cast yields null both for an unknown name and for a model of another type, so the one test
  // below covers the two cases.
  auto* maillage = dynamic_cast<ModeleMaillage*>(trouveModele(nomMaillage.c_str()));
  if (!maillage)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s attend dans Data.Maillage un ModeleMaillage\n",
                         nom.c_str());
  double temps[2] = {0.0, 0.0};
  std::ifstream fichier;
  std::istringstream vide;
  if (!script.empty()) fichier.open(script);
  // The cast gives both branches the type std::istream, so the reference binds to one of the two
  // local streams. Both are declared outside the choice so that they outlive the remeshing call.
  std::istream& flux = script.empty() ? static_cast<std::istream&>(vide) : fichier;
  if (zone)
    maillage->remailleEtPermute(temps, flux);
  else
    maillage->remaille(temps, flux);
  if (estProcesseurMaitre()) std::printf("Remaillage fait\n");
}

ModeleEssaiRepartition::ModeleEssaiRepartition(Exemplaire e) : Modele(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleEssaiRepartition::ModeleEssaiRepartition(ManagerDeFichier* bloc_) : Modele(bloc_)
{
  if (bloc->existeCle("Data.Maillage")) bloc->lireCleFormatee(nomMaillage, "Data.Maillage");
  if (bloc->existeCle("Data.Reponses")) bloc->lireCleFormatee(reponses, "Data.Reponses");
}

void ModeleEssaiRepartition::Resoudre()
{
  auto* maillage = dynamic_cast<ModeleMaillage*>(trouveModele(nomMaillage.c_str()));
  if (!maillage)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s attend dans Data.Maillage un ModeleMaillage\n",
                         nom.c_str());
  // Only the master reads the answers.
  std::ifstream fichier;
  std::istringstream vide;
  if (!reponses.empty() && estProcesseurMaitre()) fichier.open(reponses);
  // The choice depends on the file name, not on the rank, so processes other than the master pass
  // an ifstream that was never opened.
  maillage->repartitionne(reponses.empty() ? static_cast<std::istream&>(vide) : fichier);
  if (estProcesseurMaitre()) std::printf("Repartitionnement fait\n");
}

ModeleEssaiSuppression::ModeleEssaiSuppression(Exemplaire e) : Modele(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleEssaiSuppression::ModeleEssaiSuppression(ManagerDeFichier* bloc_) : Modele(bloc_)
{
  if (bloc->existeCle("Data.Maillage")) bloc->lireCleFormatee(nomMaillage, "Data.Maillage");
  if (bloc->existeCle("Data.NoeudRetire")) bloc->lireCleFormatee(noeudRetire, "Data.NoeudRetire");
}

void ModeleEssaiSuppression::Resoudre()
{
  auto* maillage = dynamic_cast<ModeleMaillage*>(trouveModele(nomMaillage.c_str()));
  if (!maillage)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s attend dans Data.Maillage un ModeleMaillage\n",
                         nom.c_str());
  const KvPartitionnement::MaillageT& m = *maillage->donnePartitionnementPropre()->donneMaillage();
  std::vector<double> retraitElements(static_cast<std::size_t>(m.nbElementsLocaux()), 0.0);
  // Nodes are numbered from 1, hence the extra entry and the unused entry 0: with 4 own nodes,
  // node 4 is the last of 5 entries. Elements have no such offset.
  std::vector<double> retraitNoeuds(static_cast<std::size_t>(m.donneNbNoeuds()) + 1, 0.0);
  // The range test makes the default -1, or a number past the master's own nodes, flag nothing,
  // and keeps the write inside the vector.
  if (estProcesseurMaitre() && noeudRetire >= 1 && noeudRetire <= m.donneNbNoeuds())
    retraitNoeuds[static_cast<std::size_t>(noeudRetire)] = 1.0;
  maillage->supprimeElements(retraitElements, retraitNoeuds);
  if (estProcesseurMaitre()) std::printf("Suppression faite\n");
}

ModeleEssaiOriginesFaussees::ModeleEssaiOriginesFaussees(Exemplaire e) : ModeleMaillage(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleEssaiOriginesFaussees::ModeleEssaiOriginesFaussees(ManagerDeFichier* bloc_) : ModeleMaillage(bloc_)
{
  if (bloc->existeCle("Data.Faute")) bloc->lireCleFormatee(faute, "Data.Faute");
}

// Fills the inherited working meshes by hand, as a migration would, then calls the transfer. The
// old mesh's table says where each entity goes and the migrated mesh's table where each came from;
// the fault is that the two do not match.
void ModeleEssaiOriginesFaussees::Resoudre()
{
  using KvPartitionnement::ELEMENTS;
  using KvPartitionnement::NOEUDS;
  KvPartitionnement::MaillageT& m = *partitionnement->donneMaillage();
  const int r = contexteParallele->donneRang(), P = contexteParallele->donneNbProcesseurs();
  maillageAncien = m.dupliqueAvecInverse(2);
  maillageMigre = m.dupliqueAvecInverse(2);
  for (int s : {NOEUDS, ELEMENTS}) {
    KvPartitionnement::PairOO<int, int>* origines = maillageMigre->donneOrigine(s);
    KvPartitionnement::PairOO<int, int>* destinations = maillageAncien->donneOrigine(s);
    const int fin = maillageMigre->donneIndiceFin(s);
    for (int i = maillageMigre->donnePremierIndice(s); i < fin; ++i)
      if (faute == "numeros") {
        // Adding fin puts each number past the last own entity: with indices 1 to 4 and fin = 5,
        // the origins become 6 to 9.
        origines[i].fixe(i + fin, r);
      } else {
        // Everything leaves for the next process, and comes from it.
        destinations[i].fixe(i, (r + 1) % P);
        origines[i].fixe(i, (r + 1) % P);
      }
  }
  maillageNouveau = maillageMigre->dupliqueAvecInverse(2);
  partitionnementNouveau = new Partitionnement(maillageNouveau, 0, true);
  // The new mesh and its partition must be in place before this call. The message below appears
  // only if the transfer returns.
  transfereChampsApresMigration();
  if (estProcesseurMaitre()) std::printf("Champs transferes\n");
}

ModeleEssaiCoherenceMaillage::ModeleEssaiCoherenceMaillage(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

void ModeleEssaiCoherenceMaillage::Resoudre()
{
  Modele::Resoudre();
  if (!donnePartitionnement() || !donnePartitionnement()->donneMaillage())
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : EssaiCoherenceMaillage %s sans maillage\n", nom.c_str());
  const KvPartitionnement::MaillageT& m = *donnePartitionnement()->donneMaillage();
  const std::string problemes = verification::verifieTout(m) + verification::verifieSommetsExistent(m);
  // Counts processes that found something, not the problems themselves: a rank with five lines
  // still adds 1.
  int nbProblemes = problemes.empty() ? 0 : 1;
  for (std::istringstream lignes(problemes); lignes;) {
    std::string ligne;
    if (std::getline(lignes, ligne) && !ligne.empty()) std::printf("[rang %d] %s\n", m.donneRang(), ligne.c_str());
  }
  // Flushes this rank's lines before the reduction, which the master must complete before it
  // prints the verdict.
  std::fflush(stdout);
  MPI_Allreduce(MPI_IN_PLACE, &nbProblemes, 1, MPI_INT, MPI_SUM, contexteParallele->donneCommunicateur());
  if (estProcesseurMaitre()) std::printf("Maillage coherent : %s\n", nbProblemes == 0 ? "oui" : "non");
}

// A new test model needs a line here besides its Exemplaire constructor. The pointers are not
// kept, and the prototypes must stay alive for the rest of the program.
void enregistreModelesEssai()
{
  new ModeleEssaiChampLineaire(exemplaire);
  new ModeleEssaiChampElements(exemplaire);
  new ModeleEssaiCoherenceMaillage(exemplaire);
  new ModeleEssaiCavite(exemplaire);
  new ModeleEssai(exemplaire);
  new ModeleEssaiReprise(exemplaire);
  new ModeleEssaiMaillage(exemplaire);
  new ModeleEssaiFichier(exemplaire);
  new ModeleEssaiRemaillage(exemplaire);
  new ModeleEssaiRepartition(exemplaire);
  new ModeleEssaiOriginesFaussees(exemplaire);
  new ModeleEssaiSuppression(exemplaire);
}
