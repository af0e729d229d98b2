#pragma once

// The P1 test problems of the global-solver tests: the unit square or cube cut
// into contiguous slices per process, with flag and value fields for the
// Dirichlet nodes of the test local solver, and the exact linear solution
// they are checked against.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/ContexteEssai.h"
#include "conditions/ChampCL_Par.h"
#include "maillage/GenerateurBoite.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "solveursglobaux/SolveurLineaire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace essai {

using namespace KvPartitionnement;

inline int nbProcessus()
{
  int p = 1;
  MPI_Comm_size(communicateur(), &p);
  return p;
}

// u = 1 + 2x - 3y + 0.5z: harmonic, grad u = (2, -3, 0.5).
inline double exacte(const double* x, int d) { return 1.0 + 2.0 * x[0] - 3.0 * x[1] + (d == 3 ? 0.5 * x[2] : 0.0); }

struct Probleme
{
  int d = 2;
  std::unique_ptr<Partitionnement> partitionnement;
  std::unique_ptr<Champ_Par> drapeau, valeur;
  std::unique_ptr<ChampCL_Par> conditions;
  MaillageT& maillage() const { return *partitionnement->donneMaillage(); }
  double* x(int k) const { return maillage().donneCoordonneesNoeud(k); }

  // A P1 field of the given type on this mesh, zero.
  std::unique_ptr<Champ_Par> champ(const char* type, const char* nom) const
  {
    std::unique_ptr<Champ_Par> c(creeChamp_ParVide(partitionnement.get(), type, nom, 0, 0));
    for (int k = c->getIndiceDebut(); k < c->getIndiceFin(); ++k)
      for (int m = 0; m < c->getNbComposantes(); ++m) *c->getAdresseValeur(k, m) = 0.0;
    return c;
  }
};

inline bool surBord(const double* x, int d)
{
  for (int k = 0; k < d; ++k)
    if (std::fabs(x[k]) < 1e-12 || std::fabs(x[k] - 1.0) < 1e-12) return true;
  return false;
}

// The unit square (n x n squares, two triangles each) or cube (n^3 cubes, six
// tetrahedra each) in contiguous slices; boundary nodes flagged with the exact
// value, or every node when `partout`.
inline std::unique_ptr<Probleme> monte(const MaillageGenere& g, bool partout = false);

inline std::unique_ptr<Probleme> monte(int d, int n, bool partout = false)
{
  MaillageGenere g = d == 2 ? generateur::rectangleTriangles(n, n, false) : generateur::boiteTetraedres(n, n, n, false);
  // The generator spans [0, n]: scaled to the unit box.
  for (double& c : g.coordonnees) c /= n;
  return monte(g, partout);
}

// Any generated mesh, in contiguous slices of its elements.
inline std::unique_ptr<Probleme> monte(const MaillageGenere& g, bool partout)
{
  auto r = std::make_unique<Probleme>();
  const int d = g.dimension;
  r->d = d;
  PartieEssai p = partieDe(g, tranches(g.nbLignes(), nbProcessus()), rangEssai());
  MaillageT* m = p.maillage.release();
  construitTopologieComplete(*m);
  m->calculeVoisinagePar(1);
  m->echangeCoordonneesExternes();
  // Origins: the whole-mesh numbers, as a partitioning leaves them.
  for (int k = 1; k <= m->donneNbNoeuds(); ++k) m->donneOrigineNoeuds()[k] = Paire(p.noeudsGlobaux[k], rangEssai());
  for (int e = 0; e < m->nbElementsLocaux(); ++e)
    m->donneOrigineElements()[e] = Paire(p.elementsGlobaux[e], rangEssai());
  r->partitionnement = std::make_unique<Partitionnement>(m->duplique(), m, 0);
  r->partitionnement->setNumerotationConcatenee(1);
  EXPECT_EQ(r->partitionnement->metAJourTables(), 0);
  r->drapeau = r->champ("P1_Scalaire_Par", "Drapeau");
  r->valeur = r->champ("P1_Scalaire_Par", "Valeur");
  for (int k = r->drapeau->getIndiceDebut(); k < r->drapeau->getIndiceFin(); ++k) {
    const bool bord = partout || surBord(r->x(k), d);
    *r->drapeau->getAdresseValeur(k, 0) = bord ? 1.0 : 0.0;
    *r->valeur->getAdresseValeur(k, 0) = bord ? exacte(r->x(k), d) : 0.0;
  }
  r->conditions = std::make_unique<ChampCL_Par>(r->partitionnement.get(), 0);
  return r;
}

// Wires a global solver as the finite-element model does: mesh, conditions,
// local solver and parameter fields (kept by the caller).
inline void branche(SolveurLineaire& solveur, Probleme& p, SolveurLocal& local, std::vector<Champ_Par*>& parametres)
{
  solveur.setMaillageT(&p.maillage());
  solveur.setChampCL(p.conditions.get());
  solveur.setSolveurLocal(&local);
  solveur.setChampsParametres(static_cast<int>(parametres.size()), parametres.data());
}

// A linear solver wired with the flag and value fields.
struct Montage
{
  SolveurLineaire solveur;
  std::vector<Champ_Par*> parametres;
  Montage(Probleme& p, SolveurLocal& local) : parametres{p.drapeau.get(), p.valeur.get()}
  {
    branche(solveur, p, local, parametres);
  }
};

// Largest |u - exact| over every process's own nodes.
inline double ecart(const Probleme& p, const Champ_Par& u, int composante = 0, double decalage = 0.0)
{
  double e = 0.0;
  for (int k = u.getIndiceDebut(); k < u.getIndiceFin(); ++k)
    e = std::max(e, std::fabs(*u.getAdresseValeur(k, composante) - exacte(p.x(k), p.d) - decalage));
  MPI_Allreduce(MPI_IN_PLACE, &e, 1, MPI_DOUBLE, MPI_MAX, communicateur());
  return e;
}

} // namespace essai
