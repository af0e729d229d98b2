#pragma once

// Fixtures of the mesher's tests: a mesh given as vectors, copied into a run
// whose console lines are kept in memory.

#include "maillage/remailleur/Remailleur.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Console lines written to a memory stream.
class CaptureSortie
{
public:
  CaptureSortie() : flux_(open_memstream(&tampon, &taille)) {}
  CaptureSortie(const CaptureSortie&) = delete;
  CaptureSortie& operator=(const CaptureSortie&) = delete;
  ~CaptureSortie()
  {
    std::fclose(flux_);
    std::free(tampon);
  }
  std::FILE* flux() { return flux_; }
  std::string texte()
  {
    std::fflush(flux_);
    return std::string(tampon, taille);
  }
  // What was written since the last call.
  std::string nouveau()
  {
    const std::string tout = texte();
    const std::string suite = tout.substr(lu);
    lu = tout.size();
    return suite;
  }

private:
  char* tampon = nullptr;
  std::size_t taille = 0;
  std::size_t lu = 0;
  std::FILE* flux_;
};

// A caller's mesh: node k's coordinates at dim * k (node 0's block first),
// element rows then boundary-face rows ending with node 0.
struct MaillageDonne
{
  int d = 3, dim = 2;
  std::vector<double> coordonnees;
  std::vector<int32_t> connectivite;
  int nbFaces = 0;
  std::vector<int32_t> etats;     // empty, or nbn + 1 states
  std::vector<double> tailles;    // empty, or nbn + 1 sizes
  std::vector<double> metriques;  // empty, or (nbn + 1) * dim * dim values
  uint32_t marge = 1;

  MaillageRemailleur record()
  {
    MaillageRemailleur m{};
    m.d = d;
    m.dim = dim;
    m.nbn = static_cast<int32_t>(coordonnees.size() / dim) - 1;
    m.nbt = static_cast<int32_t>(connectivite.size() / d);
    m.connectivite = connectivite.data();
    m.coordonnees = coordonnees.data();
    m.nbFaces = nbFaces;
    m.marge = marge;
    m.etats = etats.empty() ? nullptr : etats.data();
    m.tailles = tailles.empty() ? nullptr : tailles.data();
    m.metriques = metriques.empty() ? nullptr : metriques.data();
    return m;
  }
};

// The unit square cut along its diagonal 1-3, with its four boundary faces
// (elements 2 to 5).
inline MaillageDonne carreDeuxTriangles()
{
  MaillageDonne c;
  c.coordonnees = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1};
  c.connectivite = {1, 2, 3, 1, 3, 4, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 0};
  c.nbFaces = 4;
  return c;
}

// One run working on a copy of `donne`, at log level `niveau` (restored to 1
// at the end).
class EssaiRemailleur
{
public:
  explicit EssaiRemailleur(MaillageDonne donne, int niveau = 1, SourceEntreeRemailleur* entree = nullptr)
      : donne(std::move(donne)), run(capture.flux(), entree)
  {
    remailleurFixeNiveauAffichage(niveau);
    const MaillageRemailleur source = this->donne.record();
    m = run.copieAvecMarge(source);
    run.agranditTampons();
    capture.nouveau();
  }
  EssaiRemailleur(const EssaiRemailleur&) = delete;
  EssaiRemailleur& operator=(const EssaiRemailleur&) = delete;
  ~EssaiRemailleur()
  {
    remailleurLibere(m);
    std::free(m);
    remailleurFixeNiveauAffichage(1);
  }
  // Row e of the connectivity.
  std::vector<int32_t> ligne(int32_t e) const { return {m->connectivite + m->d * e, m->connectivite + m->d * e + m->d}; }

  MaillageDonne donne;
  CaptureSortie capture;
  ExecutionRemailleur run;
  MaillageRemailleur* m = nullptr;
};
