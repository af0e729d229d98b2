#include <petscsys.h>

#include "fonctionnels/FonctionnelsGeometres.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/GeoModeleur.h"
#include "geometrie/Geometre.h"
#include "maillage/Simplex.h"
#include "modeles/Modele.h"
#include "modeles/ModeleDeChamps.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace nuv {

namespace {

const char* const dimensionNonTraitee = "La dimension doit etre de 2 ou de 3 \n";

Geometre* geometreNomme(const std::string& nom)
{
  Geometre** g = trouveGeometre(nom.c_str());
  return g ? *g : nullptr;
}

// At the start of the loop every process looks the name up alike: all stop
// together when no model holds it.
void exigeGeometre(const std::string& nom)
{
  if (!geometreNomme(nom))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le Geometre %s n'existe pas !\n", nom.c_str());
}

// At an element: the process that meets it says so.
Geometre& geometreElement(const std::string& nom)
{
  Geometre* g = geometreNomme(nom);
  if (!g) ErreurFatale("Probleme : le Geometre %s n'existe pas !\n", nom.c_str());
  return *g;
}

// Length of a segment (d = 2) or area of a triangle (d = 3) of consecutive
// points; 0 after the message in any other dimension.
double mesureFaceDebit(int d, const double* p)
{
  if (d == 2) return std::hypot(p[0] - p[2], p[1] - p[3]);
  if (d == 3) {
    const double u[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
    const double v[3] = {p[6] - p[0], p[7] - p[1], p[8] - p[2]};
    const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return 0.5 * std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  }
  std::printf("%s", dimensionNonTraitee);
  return 0.0;
}

const SimplexChampDefaut& vitessesDebit(const SimplexChampDefaut& v, int d, int n, const char* classe)
{
  if (v.donneTailleBloc() < d)
    ErreurFatale("Erreur : le fonctionnel %s lit une vitesse de %d composantes dans un champ qui en a %d\n", classe, d,
                 v.donneTailleBloc());
  if (v.donneNbNoeudsStockes() != 1 && v.donneNbNoeudsStockes() < n)
    ErreurFatale("Erreur : le fonctionnel %s lit %d noeuds d'un champ parametre qui en a %d\n", classe, n,
                 v.donneNbNoeudsStockes());
  return v;
}

double precisionGeometre(const SimplexSolveurFonctionnel& f, const SimplexChampDefaut& p)
{
  if (p.donneTailleBloc() < 1)
    ErreurFatale("Erreur : le fonctionnel %s lit la precision dans un champ sans composante\n",
                 f.donneNomClasse().c_str());
  return p.getValeursNoeud(0)[0];
}

} // namespace

SsfDebit::SsfDebit(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  // The same block on every process: all of them stop alike.
  const bool maitre = estProcesseurMaitre();
  if (bloc->existeCle(std::string("Volume"))) bloc->lireCleFormatee(volume, std::string("Volume"));
  if (!bloc->existeCle(std::string("Dimension")))
    ErreurFatalePartagee(maitre, "Probleme : pas de dimension defini dans SsfDebit !\n");
  int dimension = 0;
  bloc->lireCleFormatee(dimension, std::string("Dimension"));
  // It sizes the normal.
  if (dimension < 1 || dimension > 3)
    ErreurFatalePartagee(maitre, "Erreur : la cle Dimension de SsfDebit vaut %d (1 a 3)\n", dimension);
  normale.assign(static_cast<std::size_t>(dimension), 0.0);
  normaleParFace = 1;
  if (bloc->existeCle(std::string("NormaleSortante"))) {
    normale = lireValeursCle<double>(*bloc, "NormaleSortante", dimension, nomClasse);
    double norme = 0.0;
    for (double x : normale) norme += x * x;
    norme = std::sqrt(norme);
    if (!(norme > 0.0) || !std::isfinite(norme))
      ErreurFatalePartagee(maitre, "Erreur : la cle NormaleSortante de SsfDebit ne donne pas de direction\n");
    for (double& x : normale) x /= norme;
    normaleParFace = 0;
  } else if (bloc->existeCle(std::string("Volume"))) {
    ErreurFatalePartagee(maitre, "Probleme : dans le cas d'une surface interne, on doit définir une normale pour "
                                 "SsfDebit !\n");
  }
  if (!bloc->existeCle(std::string("Geometre")))
    ErreurFatalePartagee(maitre, "Probleme : pas de Geometre defini dans SsfDebit !\n");
  bloc->lireCleFormatee(nomGeometre, std::string("Geometre"));
}

void SsfDebit::debutBoucle(int dimension)
{
  exigeGeometre(nomGeometre);
  if ((dimension == 2 || dimension == 3) && static_cast<int>(normale.size()) < dimension)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : SsfDebit : normale de %d composantes (cle Dimension) sur un maillage de dimension "
                         "%d\n",
                         static_cast<int>(normale.size()), dimension);
}

void SsfDebit::calcule()
{
  geometre = &geometreElement(nomGeometre);
  const int d = simplex->getDimension();
  const int n = simplex->getNbNoeuds();
  // The face and the cut are those of a simplex of full dimension: a
  // triangle of a 3D surface mesh has neither a face of three nodes nor the
  // crossing points a cut of its volume would give.
  if (n != d + 1)
    ErreurFatale("Erreur : le fonctionnel %s ne traite pas un element de %d noeuds en dimension %d\n", nomClasse, n, d);
  if ((d == 2 || d == 3) && static_cast<int>(normale.size()) < d)
    ErreurFatale("Erreur : SsfDebit : normale de %d composantes (cle Dimension) sur un element de dimension %d\n",
                 static_cast<int>(normale.size()), d);
  const double resultat = volume == 0 ? fluxFace(d) : fluxCoupe(d, n);
  solution(0).getValeursNoeud(0)[0] = resultat;
}

double SsfDebit::fluxFace(int d)
{
  const double p = precisionGeometre(*this, parametre(0));
  // The face is made of the first d nodes (opposite the last one).
  for (int i = 0; i < d; ++i)
    if (!geometre->estDedans(simplex->donneNoeud(i), p)) return 0.0;
  const SimplexChampDefaut& v = vitessesDebit(parametre(1), d, d, nomClasse);
  const double A = mesureFaceDebit(d, simplex->donneNoeud(0));
  if (d != 2 && d != 3) return 0.0;
  if (normaleParFace) {
    const double* x0 = simplex->donneNoeud(0);
    const double* x1 = simplex->donneNoeud(1);
    double m[3] = {-(x1[1] - x0[1]), x1[0] - x0[0], 0.0};
    if (d == 3) {
      const double* x2 = simplex->donneNoeud(2);
      const double u[3] = {x1[0] - x0[0], x1[1] - x0[1], x1[2] - x0[2]};
      const double w[3] = {x2[0] - x0[0], x2[1] - x0[1], x2[2] - x0[2]};
      m[0] = u[1] * w[2] - u[2] * w[1];
      m[1] = u[2] * w[0] - u[0] * w[2];
      m[2] = u[0] * w[1] - u[1] * w[0];
    }
    double l = 0.0;
    for (int a = 0; a < d; ++a) l += m[a] * m[a];
    l = std::sqrt(l);
    // A flat face measures 0: its normal is left at 0 rather than NaN.
    for (int a = 0; a < d; ++a) normale[a] = l > 0.0 ? m[a] / l : 0.0;
  }
  double s = 0.0;
  for (int a = 0; a < d; ++a) {
    double somme = 0.0;
    for (int i = 0; i < d; ++i) somme += v.getValeursNoeud(i)[a];
    s += normale[a] * somme / d;
  }
  return -s * A;
}

double SsfDebit::fluxCoupe(int d, int n)
{
  // Nodes outside the geometre or on its boundary are listed.
  int listes[4], autres[4], c = 0, u = 0;
  double distances[4];
  if (n > 4) return 0.0;
  for (int i = 0; i < n; ++i) {
    distances[i] = geometre->distanceSignee(simplex->donneNoeud(i));
    if (distances[i] <= 0.0) listes[c++] = i;
    else autres[u++] = i;
  }
  if (c == 0 || c == n) return 0.0;
  if (d != 2 && d != 3) {
    std::printf("%s", dimensionNonTraitee);
    return 0.0;
  }
  const SimplexChampDefaut& v = vitessesDebit(parametre(1), d, n, nomClasse);

  // The crossing points, each on the edge from base node b to node o, with
  // the listed (a) and the unlisted (u) end of that edge.
  struct Croisement
  {
    double x[3];
    int liste, autre;
  };
  Croisement points[4];
  int m = 0;
  auto ajoute = [&](int b, int o) {
    const double* xb = simplex->donneNoeud(b);
    const double* xo = simplex->donneNoeud(o);
    double projection = 0.0;
    for (int a = 0; a < d; ++a) projection += (xo[a] - xb[a]) * normale[a];
    // An edge parallel to the surface along the normal: the crossing of the
    // distances' linear interpolation instead of a division by zero.
    const double t = projection != 0.0 ? std::fabs(distances[b]) / std::fabs(projection)
                                        : std::fabs(distances[b]) / (std::fabs(distances[b]) + std::fabs(distances[o]));
    Croisement& p = points[m++];
    for (int a = 0; a < d; ++a) p.x[a] = xb[a] + (xo[a] - xb[a]) * t;
    const bool baseListee = distances[b] <= 0.0;
    p.liste = baseListee ? b : o;
    p.autre = baseListee ? o : b;
  };
  if (c == 1) {
    for (int k = 0; k < u; ++k) ajoute(listes[0], autres[k]);
  } else if (c == n - 1) {
    for (int k = 0; k < c; ++k) ajoute(autres[0], listes[k]);
  } else {
    // Two and two in 3D: P0 (l0, o0), P1 (l0, o1), P2 (l1, o0), P3 (l1, o1).
    ajoute(listes[0], autres[0]);
    ajoute(listes[0], autres[1]);
    ajoute(listes[1], autres[0]);
    ajoute(listes[1], autres[1]);
  }

  double coordonnees[9];
  for (int k = 0; k < d; ++k)
    for (int a = 0; a < d; ++a) coordonnees[k * d + a] = points[k].x[a];
  double A = mesureFaceDebit(d, coordonnees);
  if (m == 4) {
    // The quadrilateral P0 P1 P3 P2 as the triangles (P0, P1, P2), (P1, P2, P3).
    for (int k = 0; k < 3; ++k)
      for (int a = 0; a < 3; ++a) coordonnees[k * 3 + a] = points[k + 1].x[a];
    A += mesureFaceDebit(3, coordonnees);
  }

  double s = 0.0;
  for (int k = 0; k < d; ++k) {
    double q = 0.0;
    for (int j = 0; j < m; ++j) {
      const Croisement& p = points[j];
      const double* xa = simplex->donneNoeud(p.liste);
      const double* xu = simplex->donneNoeud(p.autre);
      double longueur = 0.0, arete = 0.0;
      for (int a = 0; a < d; ++a) {
        longueur += (p.x[a] - xa[a]) * (p.x[a] - xa[a]);
        arete += (xu[a] - xa[a]) * (xu[a] - xa[a]);
      }
      const double t = arete > 0.0 ? std::sqrt(longueur / arete) : 0.0;
      const double vp = (1.0 - t) * v.getValeursNoeud(p.liste)[k] + t * v.getValeursNoeud(p.autre)[k];
      q += vp * normale[k] / m;
    }
    s += q;
  }
  return -s * A;
}

void SsfDebit::reduit()
{
  // Every process holds the same lists: all of them meet the reduction.
  if (!solutions || solutions->empty() || !(*solutions)[0]) return;
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur == MPI_COMM_NULL) return;
  SimplexChampDefaut& s = *(*solutions)[0];
  MPI_Allreduce(MPI_IN_PLACE, s.getValeursNoeud(0), s.donneTailleBloc(), MPI_DOUBLE, MPI_SUM, communicateur);
}

SsfGeometreParFace::SsfGeometreParFace(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  if (!bloc->existeCle(std::string("Geometre")))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : pas de Geometre defini dans SsfGeometreParFace !\n");
  bloc->lireCleFormatee(nomGeometre, std::string("Geometre"));
}

void SsfGeometreParFace::debutBoucle(int) { exigeGeometre(nomGeometre); }

void SsfGeometreParFace::calcule()
{
  geometre = &geometreElement(nomGeometre);
  const int d = simplex->getDimension();
  const double p = precisionGeometre(*this, parametre(0));
  // The face of the first d nodes, then its centre.
  double centre[3] = {0.0, 0.0, 0.0};
  bool dedans = d <= 3;
  for (int i = 0; i < d && dedans; ++i) {
    dedans = geometre->estDedans(simplex->donneNoeud(i), p);
    for (int a = 0; a < d; ++a) centre[a] += simplex->donneNoeud(i)[a] / d;
  }
  if (dedans) dedans = geometre->estDedans(centre, p);
  solution(0).getValeursNoeud(0)[0] = dedans ? 1.0 : 0.0;
}

SsfInitLevelSet::SsfInitLevelSet(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  if (!bloc->existeCle(std::string("Modeleur"))) return;
  // Read once; the sub-block goes as soon as the modeller is built.
  std::unique_ptr<ManagerDeFichier> sousBloc(bloc->creeManagerCle(std::string("Modeleur")));
  modeleur = std::make_unique<GeoModeleur>(sousBloc.get());
}

SsfInitLevelSet::~SsfInitLevelSet() = default;

SimplexSolveurFonctionnel* SsfInitLevelSet::CloneMDF(ManagerDeFichier* bloc) const
{
  std::printf("VirtualConstruct\n\n");
  return new SsfInitLevelSet(bloc);
}

void SsfInitLevelSet::calcule()
{
  // Without a modeller there is nothing to write.
  if (!modeleur) return;
  // The modeller reads two coordinates of each node.
  if (simplex->getDimension() < 2)
    ErreurFatale("Erreur : SsfInitLevelSet : le modeleur de secteurs demande des noeuds du plan (dimension %d)\n",
                 simplex->getDimension());
  SimplexChampDefaut& phi = solution(0);
  for (int i = 0; i < simplex->getNbNoeuds(); ++i)
    phi.getValeursNoeud(i)[0] = modeleur->distance(simplex->donneNoeud(i));
}

} // namespace nuv
