// The topology of the mesher's closed mesh: incidences, degrees, neighbours,
// orientation, compaction and boundary closure.
#include "EssaiRemailleur.h"

#include <gtest/gtest.h>

namespace {

using Lignes = std::vector<std::vector<int32_t>>;

// Two tetrahedra sharing the face 2-3-4, without boundary faces.
MaillageDonne deuxTetraedres()
{
  MaillageDonne m;
  m.d = 4;
  m.dim = 3;
  m.coordonnees = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
  m.connectivite = {1, 2, 3, 4, 2, 3, 4, 5};
  return m;
}

// Two unit squares side by side but apart (nodes 1-4 and 5-8), two triangles
// each, no boundary faces; the first triangle turns the other way.
MaillageDonne deuxCarresDisjoints()
{
  MaillageDonne m;
  m.coordonnees = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 3, 0, 4, 0, 4, 1, 3, 1};
  m.connectivite = {2, 1, 3, 1, 3, 4, 5, 6, 7, 5, 7, 8};
  return m;
}

Lignes voisins(const MaillageRemailleur& m)
{
  Lignes v;
  for (int32_t e = 0; e < m.nbt; ++e) v.emplace_back(m.voisins + m.d * e, m.voisins + m.d * e + m.d);
  return v;
}

Lignes lignes(const MaillageRemailleur& m)
{
  Lignes l;
  for (int32_t e = 0; e < m.nbt; ++e) l.emplace_back(m.connectivite + m.d * e, m.connectivite + m.d * e + m.d);
  return l;
}

}  // namespace

TEST(RemailleurTopologie, Occurrences)
{
  EssaiRemailleur e(carreDeuxTriangles());
  const MaillageRemailleur& m = *e.m;
  // Node 1 at positions 0 (element 0), 3 (1), 6 (face 2) and 16 (face 5):
  // the list runs from the highest position down.
  std::vector<int32_t> suite, retour;
  for (int32_t p = m.premiereOccurrence[1]; p >= 0; p = m.occurrenceSuivante[p]) suite.push_back(p);
  for (int32_t p = m.derniereOccurrence[1]; p >= 0; p = m.occurrencePrecedente[p]) retour.push_back(p);
  EXPECT_EQ(suite, (std::vector<int32_t>{16, 6, 3, 0}));
  EXPECT_EQ(retour, (std::vector<int32_t>{0, 3, 6, 16}));
  // Degrees count the boundary faces; node 0 carries the four faces.
  std::vector<int32_t> degres(5);
  e.run.compteDegres(degres.data());
  EXPECT_EQ(degres, (std::vector<int32_t>{4, 4, 3, 4, 3}));
  std::vector<int32_t> recomptes(5, -7);
  const int32_t liste[] = {2, 4, finListe};
  e.run.compteDegres(recomptes.data(), liste);
  EXPECT_EQ(recomptes, (std::vector<int32_t>{-7, -7, 3, -7, 3}));
  // Incidences given by the caller are taken as they are.
  MaillageDonne donne = carreDeuxTriangles();
  MaillageRemailleur source = donne.record();
  source.premiereOccurrence = m.premiereOccurrence;
  source.derniereOccurrence = m.derniereOccurrence;
  source.occurrenceSuivante = m.occurrenceSuivante;
  source.occurrencePrecedente = m.occurrencePrecedente;
  ExecutionRemailleur autre(e.capture.flux());
  MaillageRemailleur* copie = autre.copieAvecMarge(source);
  EXPECT_EQ(copie->premiereOccurrence[1], 16);
  EXPECT_EQ(copie->occurrencePrecedente[0], 3);
  remailleurLibere(copie);
  std::free(copie);
}

TEST(RemailleurTopologie, Voisins)
{
  {
    EssaiRemailleur e(carreDeuxTriangles());
    e.run.construitVoisins();
    // Face k of a triangle is the one opposite vertex k; across the boundary
    // the faces meet through node 0.
    const Lignes attendu = {{3, 1, 2}, {4, 5, 0}, {3, 5, 0}, {4, 2, 0}, {5, 3, 1}, {2, 4, 1}};
    EXPECT_EQ(voisins(*e.m), attendu);
  }
  {
    EssaiRemailleur e(deuxTetraedres());
    e.run.construitVoisins();
    const Lignes attendu = {{1, -1, -1, -1}, {-1, -1, -1, 0}};
    EXPECT_EQ(voisins(*e.m), attendu);
  }
}

TEST(RemailleurTopologie, FermetureDeLaFrontiere)
{
  struct Cas {
    const char* nom;
    MaillageDonne donne;
    Lignes faces;  // the rows added, in order
  };
  MaillageDonne carre = carreDeuxTriangles();
  carre.connectivite.resize(6);
  carre.nbFaces = 0;
  const Cas cas[] = {
    {"carre", carre, {{3, 2, 0}, {2, 1, 0}, {4, 3, 0}, {1, 4, 0}}},
    {"deux tetraedres", deuxTetraedres(),
     {{1, 4, 3, 0}, {1, 2, 4, 0}, {1, 3, 2, 0}, {3, 4, 5, 0}, {2, 5, 4, 0}, {2, 3, 5, 0}}},
  };
  for (const Cas& c : cas) {
    EssaiRemailleur e(c.donne);
    const int32_t nbAvant = e.m->nbt;
    e.run.construitVoisins();
    e.run.fermeFrontiere();
    const MaillageRemailleur& m = *e.m;
    EXPECT_EQ(m.nbFaces, static_cast<int32_t>(c.faces.size())) << c.nom;
    ASSERT_EQ(m.nbt, nbAvant + m.nbFaces) << c.nom;
    const Lignes toutes = lignes(m);
    EXPECT_EQ(Lignes(toutes.begin() + nbAvant, toutes.end()), c.faces) << c.nom;
    // Every face of an element now has a neighbour, and each new face
    // points back at its element across the face that leaves node 0 out.
    for (int32_t el = 0; el < nbAvant; ++el)
      for (int k = 0; k < m.d; ++k) {
        const int32_t f = m.voisins[m.d * el + k];
        ASSERT_GE(f, 0) << c.nom;
        if (f >= nbAvant) {
          EXPECT_EQ(m.voisins[m.d * f + (m.d - 1)], el) << c.nom;
        }
      }
  }
}

TEST(RemailleurTopologie, Orientation)
{
  // Two blocks: two components, every element oriented; the flipped seed
  // turns over and its component follows it.
  {
    EssaiRemailleur e(deuxCarresDisjoints());
    e.run.construitVoisins();
    e.run.orienteComposantes();
    EXPECT_EQ(e.capture.nouveau(), " 4 elements orientes en 2 composante connexe\n");
    for (int32_t el = 0; el < 4; ++el) {
      const int32_t liste[] = {el, -1};
      double faces = 0, elements = 0;
      e.run.volumesSignes(faces, elements, liste);
      EXPECT_GT(elements, 0) << el;
    }
  }
  // The same with the boundary closed: the faces join the walk through node
  // 0 and keep it last.
  {
    EssaiRemailleur e(deuxCarresDisjoints(), 0);
    e.run.construitVoisins();
    e.run.fermeFrontiere();
    e.run.construitOccurrences();
    e.run.construitVoisins();
    e.run.orienteComposantes();
    EXPECT_EQ(e.capture.nouveau(), "");
    const MaillageRemailleur& m = *e.m;
    ASSERT_EQ(m.nbt, 12);
    for (int32_t el = 0; el < m.nbt; ++el) {
      const int32_t liste[] = {el, -1};
      double faces = 0, elements = 0;
      e.run.volumesSignes(faces, elements, liste);
      if (el < 4) {
        EXPECT_GT(elements, 0) << el;
      } else {
        EXPECT_EQ(m.connectivite[3 * el + 2], 0) << el;
      }
    }
    // A closed, consistently oriented boundary encloses the two squares.
    e.run.calculeVolumeReference();
    EXPECT_NEAR(e.run.volumeS, 2.0, 1e-14);
  }
  // Tetrahedra: the seed is turned over, its neighbour follows.
  {
    MaillageDonne tets = deuxTetraedres();
    std::swap(tets.connectivite[0], tets.connectivite[1]);
    std::swap(tets.connectivite[5], tets.connectivite[6]);
    EssaiRemailleur e(tets, 1);
    e.run.construitVoisins();
    e.run.orienteComposantes();
    EXPECT_EQ(e.capture.nouveau(), " 2 elements orientes en 1 composante connexe\n");
    double faces = 0, elements = 0;
    for (int32_t el : {0, 1}) {
      const int32_t liste[] = {el, -1};
      e.run.volumesSignes(faces, elements, liste);
      EXPECT_GT(elements, 0) << el;
    }
  }
}

TEST(RemailleurTopologie, OrientationNonConforme)
{
  // Two triangles that their neighbour tables call neighbours though they
  // are the same triangle: reported, at every log level, and left out.
  MaillageDonne donne;
  donne.coordonnees = {0, 0, 0, 0, 1, 0, 0, 1};
  donne.connectivite = {1, 2, 3, 2, 3, 1};
  EssaiRemailleur e(donne, 0);
  e.run.construitVoisins();
  e.run.orienteComposantes();
  // The seed (1 2 3) turned over first; the second triangle then seeds a
  // component of its own.
  const std::string ligne = " Probleme entre 0 ( 2 1 3 ) et 1 ( 2 3 1 )\n";
  EXPECT_EQ(e.capture.nouveau(), ligne + ligne + ligne);
}

TEST(RemailleurTopologie, Compactage)
{
  // The square with node 5 free and unused, node 6 frozen and unused, a face
  // that holds node 0 in its middle, the faces among the elements, and a
  // freed slot that still names node 5.
  MaillageDonne donne;
  donne.coordonnees = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 5, 5, 7, 7};
  donne.connectivite = {1, 2, 0, 1, 2, 3, 3, 0, 4, 1, 3, 4, 2, 3, 0, 4, 1, 0, 2, 5, 3};
  donne.nbFaces = 4;
  donne.etats = {0, 0, 0, 0, 0, 0, -3};
  donne.tailles = {0, 1, 2, 3, 4, 5, 6};
  EssaiRemailleur e(donne, 2);
  e.run.construitChaines();
  e.run.libereElement(6);
  e.run.compactage();
  const MaillageRemailleur& m = *e.m;
  EXPECT_EQ(e.capture.nouveau(), "1 noeuds detruits COMPACTAGE : 6 elements  dont 4 faces frontieres, et 5 noeuds ");
  EXPECT_EQ(m.nbt, 6);
  EXPECT_EQ(m.nbFaces, 4);
  EXPECT_EQ(m.nbn, 5);
  const Lignes attendu = {{1, 2, 3}, {1, 3, 4}, {1, 2, 0}, {3, 4, 0}, {2, 3, 0}, {4, 1, 0}};
  EXPECT_EQ(lignes(m), attendu);
  // The frozen node becomes node 5 with its state, coordinates and size.
  EXPECT_EQ(m.etats[5], -3);
  EXPECT_EQ(m.coordonnees[10], 7.0);
  EXPECT_EQ(m.coordonnees[11], 7.0);
  EXPECT_EQ(m.tailles[5], 6.0);
  EXPECT_EQ(m.tailles[4], 4.0);

  // Segments keep their boundary faces, whose node 0 stands second.
  MaillageDonne segments;
  segments.d = 2;
  segments.dim = 1;
  segments.coordonnees = {0, 0, 1, 2};
  segments.connectivite = {1, 0, 1, 2, 3, 0, 2, 3};
  segments.nbFaces = 2;
  EssaiRemailleur s(segments, 1);
  s.run.compactage();
  EXPECT_EQ(s.m->nbt, 4);
  EXPECT_EQ(s.m->nbFaces, 2);
  EXPECT_EQ(lignes(*s.m), (Lignes{{1, 2}, {2, 3}, {1, 0}, {3, 0}}));
  EXPECT_EQ(s.capture.nouveau(), "");
}
