// One P1 field carried between two tetrahedral meshes of the unit cube, of
// about 10^5 and about 10^6 elements (source n^3 cubes, target (n+1)^3
// cubes, each cut in slabs of consecutive elements, one per process): the
// source's locator, the plan build and the interpolation with the kept plan
// (medians of the runs; ten interpolations per build),
// wall-clock time on the slowest process and processor time of the master,
// points per second, and the missing points and the copies of them sent
// against what gathering every missing point on every process would move.
// The goals: plan build time per point at 10^6 within 1.5 times that at
// 10^5, and interpolation with a kept plan at least 10 times faster than
// the build.
//
//   bench_transport [n_petit n_grand essais]   (defaults 26 55 3)

#include "OutilsBench.h"

#include "champs/parallele/Champ_Par.h"
#include "maillage/Localisation.h"
#include "modeles/transport/PlanTransport.h"

using namespace bench;

namespace {

double lineaire(const double* x) { return 1.0 + 2.0 * x[0] - 3.0 * x[1] + 0.5 * x[2]; }

struct Figures {
  double points = 0, plan = 0, interpolation = 0;
};

Figures mesure(const char* nom, int n, int essais, std::string& dossier)
{
  double ecriture = 0;
  const std::string cheminSource = fichierMaillage(n, "", "nuv_bench_transport", dossier, ecriture);
  std::string autreDossier;
  const std::string cheminCible = fichierMaillage(n + 1, "", "nuv_bench_transport", autreDossier, ecriture);
  TempsDistribution t;
  long long nbSource = 0, nbCible = 0;
  std::unique_ptr<Partitionnement> source = distribue(cheminSource, t, nbSource);
  std::unique_ptr<Partitionnement> cible = distribue(cheminCible, t, nbCible);
  if (rang() == 0) {
    std::filesystem::remove_all(dossier);
    std::filesystem::remove_all(autreDossier);
  }
  dossier.clear();
  MaillageT& ms = *source->donneMaillage();
  MaillageT& mc = *cible->donneMaillage();
  std::unique_ptr<Champ_Par> S(creeChamp_ParVide(source.get(), "P1_Scalaire_Par", "S", 1, 0));
  std::unique_ptr<Champ_Par> T(creeChamp_ParVide(cible.get(), "P1_Scalaire_Par", "T", 1, 0));
  if (!S || !T || !S->getValeurs() || !T->getValeurs()) arrete("champs impossibles a creer");
  for (int k = S->getIndiceDebut(); k < S->getIndiceFin(); ++k)
    S->donneValeurs(k)[0] = lineaire(ms.donneCoordonneesNoeud(k));
  S->miseAJourRecouvrement();

  const std::string prefixe = std::string(nom) + "_";
  auto figure = [&](const std::string& quoi, double valeur, const char* unite) {
    ligne((prefixe + quoi).c_str(), valeur, unite);
  };
  figure("tetraedres_source", static_cast<double>(nbSource), "");
  figure("tetraedres_cible", static_cast<double>(nbCible), "");
  const double points = reduit(T->getIndiceFin() - T->getIndiceDebut(), MPI_SUM);
  figure("points_cible", points, "");

  std::vector<double> localisateur, plan, interpolation, cpuPlan, cpuInterpolation;
  PlanTransport p;
  for (int e = 0; e < essais; ++e) {
    localisateur.push_back(chronometre([&] { ms.creeLocalisation("Logarithmique", "Boite", "Volume", 256, 0.001); }));
    RechercheTransport recherche;
    recherche.localisation = ms.donneLocalisation();
    double cpu = tempsProcesseur();
    plan.push_back(chronometre(
      [&] { p.construit(mc, 0, T->getIndiceDebut(), T->getIndiceFin(), ms, recherche); }));
    cpuPlan.push_back(tempsProcesseur() - cpu);
    // An interpolation is short beside the machine's scheduling noise: ten
    // per build.
    for (int i = 0; i < 10; ++i) {
      cpu = tempsProcesseur();
      interpolation.push_back(chronometre([&] { p.interpole(*S, nullptr, *T, 0); }));
      cpuInterpolation.push_back(tempsProcesseur() - cpu);
    }
  }
  // Yardstick: the target's ghost update alone, which every interpolation
  // ends with.
  std::vector<double> halo;
  for (int i = 0; i < 10 * essais; ++i) halo.push_back(chronometre([&] { T->miseAJourRecouvrement(); }));
  figure("mise_a_jour_fantomes_cible", mediane(halo), "s");
  double ecart = 0;
  for (int k = T->getIndiceDebut(); k < T->getIndiceFin(); ++k)
    ecart = std::max(ecart, std::fabs(T->getValeur(k, 0) - lineaire(mc.donneCoordonneesNoeud(k))));
  figure("ecart_max_lineaire", reduit(ecart, MPI_MAX), "");

  Figures f;
  f.points = points;
  f.plan = mediane(plan);
  f.interpolation = mediane(interpolation);
  figure("localisateur", mediane(localisateur), "s");
  figure("plan", f.plan, "s");
  figure("plan_cpu_maitre", mediane(cpuPlan), "s");
  figure("plan_par_point", 1e6 * f.plan / points, "us");
  figure("plan_points_par_seconde", points / f.plan, "");
  figure("interpolation", f.interpolation, "s");
  figure("interpolation_cpu_maitre", mediane(cpuInterpolation), "s");
  figure("interpolation_points_par_seconde", points / f.interpolation, "");
  figure("rapport_plan_sur_interpolation", f.plan / f.interpolation, "");
  const double manquants = reduit(p.nbManquants(), MPI_SUM);
  figure("points_manquants", manquants, "");
  figure("points_pris_ailleurs", reduit(p.nbPrisAilleurs(), MPI_SUM), "");
  figure("copies_envoyees", reduit(static_cast<double>(p.nbPointsEnvoyes()), MPI_SUM), "");
  // Gathering every missing point on every process moves each to P - 1
  // others.
  figure("copies_si_tout_rassemble", manquants * (nbProcessus() - 1), "");
  return f;
}

} // namespace

int main(int argc, char** argv)
{
  const int petit = argc > 1 ? std::atoi(argv[1]) : 26;
  const int grand = argc > 2 ? std::atoi(argv[2]) : 55;
  const int essais = argc > 3 ? std::atoi(argv[3]) : 3;
  return executeBench([&] {
    if (!tailleEtEssaisValides(petit, essais) || !tailleEtEssaisValides(grand, essais)) return 1;
    const double debut = MPI_Wtime();
    std::string dossier;
    ligne("processus", nbProcessus(), "");
    const Figures a = mesure("petit", petit, essais, dossier);
    const Figures b = mesure("grand", grand, essais, dossier);
    ligne("rapport_plan_par_point_grand_sur_petit", (b.plan / b.points) / (a.plan / a.points), "");
    termineMesure(debut, dossier);
    return 0;
  });
}
