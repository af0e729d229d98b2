// The external-field registry on its own: the key rule, replacement, lookups,
// copies and who frees what (leak checking is on in this sequential test).
#include "champs/parallele/Champ_Par.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(ChampsExternes, LaCleEstCoupeeAuPremierBlancPuisMiseEnMajuscules)
{
  videChampsExternes();
  double a[2] = {1.0, 2.0}, b[2] = {3.0, 4.0};
  struct Cas {
    const char* enregistre;
    const char* cherche;
    bool trouve;
  };
  const Cas cas[] = {
      {"temperature P1", "TEMPERATURE", true},
      {"Vitesse", "vitesse extra", true},
      {" lead", " LEAD", true},  // a leading blank: the name is used whole
      {" lead", "LEAD", false},
      {"x y", "X Y", true},
      {"x y", "XY", false},
  };
  for (const Cas& c : cas) {
    videChampsExternes();
    EXPECT_EQ(enregistreChampExterne(c.enregistre, a), 1) << c.enregistre;
    EXPECT_EQ(donneChampExterne(c.cherche) == a, c.trouve) << c.enregistre << " / " << c.cherche;
  }

  videChampsExternes();
  EXPECT_EQ(enregistreChampExterne("Vitesse", a), 1);
  EXPECT_EQ(enregistreChampExterne("VITESSE extra", b), 1);  // replaces
  EXPECT_EQ(donneChampExterne("vitesse"), b);
  EXPECT_EQ(enregistreChampExterne("Pression", a), 2);
  videChampsExternes();
}

TEST(ChampsExternes, CopiesEtLiberation)
{
  videChampsExternes();
  double lent[4] = {1.0, 2.0, 3.0, 4.0};
  enregistreChampExterne("lent", lent);
  double* confie = static_cast<double*>(std::malloc(4 * sizeof(double)));
  for (int i = 0; i < 4; ++i) confie[i] = 10.0 + i;
  EXPECT_EQ(confieChampExterne("confie", confie), 2);

  double d[4] = {0, 0, 0, 0};
  copieChampExterne("CONFIE", d, 3);
  EXPECT_EQ(d[0], 10.0);
  EXPECT_EQ(d[2], 12.0);
  EXPECT_EQ(d[3], 0.0);
  double e[4] = {-1, -1, -1, -1};
  long premier = 1, dernier = 3;
  copieChampExterneIntervalle("lent", e, &premier, &dernier);
  EXPECT_EQ(e[0], -1.0);
  EXPECT_EQ(e[1], 2.0);
  EXPECT_EQ(e[2], 3.0);
  EXPECT_EQ(e[3], -1.0);
  double f[1] = {7.0};
  copieChampExterne("absent", f, 1);
  EXPECT_EQ(f[0], 7.0);

  // The lent array is never freed (a free of this stack array would abort);
  // the handed-over one is freed (a leak would be reported). Both names stay.
  EXPECT_EQ(libereChampExterne("lent"), 2);
  EXPECT_EQ(libereChampExterne("confie"), 2);
  EXPECT_EQ(donneChampExterne("lent"), nullptr);
  EXPECT_EQ(donneChampExterne("confie"), nullptr);
  EXPECT_EQ(libereChampExterne("confie"), 2);  // a second release frees nothing

  // Emptying frees a handed-over array still registered.
  confieChampExterne("autre", static_cast<double*>(std::malloc(sizeof(double))));
  videChampsExternes();
  EXPECT_EQ(enregistreChampExterne("a", lent), 1);
  videChampsExternes();
}

// Registering a name again frees the handed-over array it replaces (a leak
// would be reported), but never the same array handed over again, nor a lent
// one (a free of a stack array would abort).
TEST(ChampsExternes, ReenregistrerLibereCeQuiEtaitConfie)
{
  videChampsExternes();
  double lent[2] = {1.0, 2.0};
  struct Cas {
    const char* description;
    bool premierConfie;
    bool memeTableau;
    bool secondConfie;
  };
  const Cas cas[] = {
      {"handed over, then another handed over", true, false, true},
      {"handed over, then a lent one", true, false, false},
      {"handed over, then the same again", true, true, true},
      {"lent, then handed over", false, false, true},
  };
  for (const Cas& c : cas) {
    double* premier = c.premierConfie ? static_cast<double*>(std::malloc(sizeof(double))) : lent;
    double* second = c.memeTableau ? premier
                     : c.secondConfie ? static_cast<double*>(std::malloc(sizeof(double)))
                                      : lent;
    c.premierConfie ? confieChampExterne("T", premier) : enregistreChampExterne("T", premier);
    EXPECT_EQ(c.secondConfie ? confieChampExterne("t", second) : enregistreChampExterne("t", second), 1)
        << c.description;
    EXPECT_EQ(donneChampExterne("T"), second) << c.description;
    videChampsExternes();
  }
}
