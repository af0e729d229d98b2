// Transfers of the automaton's cells that must stop the job, one scenario per
// run (the first argument), on the fixture of the transfer tests; CTest
// checks the message, status 1, and that no process gets past the refusal.
// Files go to the working folder, the test's own.
//
//   site         a nucleation site whose cell no element of the new mesh holds
//   manque       a restart piece without its Grain array
//   tronque      a restart piece whose Numero array ends too early
//   binaire      a restart piece in the binary form
//   liquide      a restart piece holding a liquid cell (type 0)
//   grain        a restart piece whose grain number leaves none after it
//   absent       a restart entry whose pieces do not exist
//   sansreprise  a restart without any Data.Reprise entry
//   cafe1        a migrating cell of a type no receiver knows
//   cafe2        a migrating germ of a type no receiver takes as a germ
//   boite        a restart whose BoiteGlobal gives 6 indices on a 2-D mesh
//   rendue       a restart piece naming a given-back cell that no element
//                holds (the grid reaches past the mesh), besides one inside
//   dehors       a restart piece holding a cell that no element holds
//   octets       a byte exchange whose block sizes exceed its buffer
#include <petscsys.h>

#include "AutomateTransfertsEssai.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace transferts;

namespace {

// Cell data of an unknown type, packed as nothing.
class DonneesInconnues : public DonneesCellulaire {
public:
  int donneType() const override { return 7; }
  bool estEvolutif() const override { return false; }
  bool estActif() const override { return false; }
  int donneStructureId(int) const override { return 0; }
};

// A piece of one cell (number k, element 0) with the named arrays; the
// values of `tronque` stop after the first line.
void ecrisPiece(const std::string& nom, std::uint32_t k, int type, const std::vector<std::string>& tableaux,
                const char* format = "ascii", const std::string& tronque = "", const std::string& grain = "0")
{
  std::ofstream f(nom);
  f << "<VTKFile type=\"UnstructuredGrid\" version=\"0.1\" byte_order=\"LittleEndian\">\n  <UnstructuredGrid>\n"
    << "    <Piece NumberOfPoints=\"4\" NumberOfCells=\"2\">\n      <CellData Scalars=\"Grain\">\n";
  for (const std::string& t : tableaux) {
    f << "        <DataArray type = \"Float32\" Name=\"" << t << "\" format=\"" << format << "\">\n";
    std::string valeur = t == "Typeaa" ? std::to_string(type) : t == "Numero" ? std::to_string(k) : t == "Grain" ? grain : "0";
    if (t == "Centre") valeur = "0.1 0.1 ";
    if (t == "Rayons") valeur = "0.01 0.01 0.01 0.01 ";
    if (t == "Aires") valeur = "0 0";
    f << valeur << "\n";
    if (t != tronque) f << valeur << "\n";
    f << "        </DataArray>\n";
  }
  f << "      </CellData>\n    </Piece>\n  </UnstructuredGrid>\n</VTKFile>\n";
}

} // namespace

int main(int argc, char** argv)
{
  if (PetscInitializeNoArguments() != 0) return 1;
  {
    // The fixture's keyword blocks go to a folder under this one.
    const std::string ici = std::filesystem::current_path().string() + "/";
    setenv("TEST_TMPDIR", ici.c_str(), 1);
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    const int P = contexte.donneNbProcesseurs();
    const std::string scenario = argc > 1 ? argv[1] : "";
    const std::vector<std::string> tous = {"Typeaa", "Numero",    "Grain",  "Orientation", "Structure",
                                           "Centre", "FractionEnveloppe", "Rayons", "Aires", "Element"};
    {
      Automate a(tranchesRectangle(P), 1);
      a.remplit();
      const std::uint32_t k = a.grille().numeroCellule(std::array<double, 2>{0.1, 0.1}.data());
      // A restart from one piece holding the cell `cellule`.
      auto repriseDe = [&](std::uint32_t cellule, const std::vector<std::string>& tableaux, int type,
                           const char* format, const std::string& tronque, const std::string& grain) {
        if (contexte.donneRang() == 0) ecrisPiece("reprise-0_0_4.vtu", cellule, type, tableaux, format, tronque, grain);
        MPI_Barrier(PETSC_COMM_WORLD);
        a.zone->initialise(1.0);
        a.modele.zoneLiquide->initialise(1.0);
        a.repriseDe("reprise", "4");
        for (int e = 0; e < a.maillage()->nbElementsLocaux(); ++e) *a.etat->getAdresseValeur(e, 0) = 0.0;
        a.modele.lisEntreeReprise(0, a.etat);
      };
      auto reprise = [&](const std::vector<std::string>& tableaux, int type, const char* format, const std::string& tronque,
                         const std::string& grain = "0") { repriseDe(k, tableaux, type, format, tronque, grain); };
      if (scenario == "site") {
        // A site in a cell outside the mesh, on the first element of rank 0.
        if (contexte.donneRang() == 0) {
          const double x[2] = {-0.03, 0.1};
          GermesCellule& site = a.modele.sitesGermination[a.grille().numeroCellule(x)];
          site.element = 0;
          site.germes.emplace_back(1.0, new DCGrain());
        }
        a.modele.transfereCellulesRemaillage(a.maillage(), a.etat, false);
      } else if (scenario == "manque") {
        std::vector<std::string> sansGrain(tous);
        sansGrain.erase(sansGrain.begin() + 2);
        reprise(sansGrain, 1, "ascii", "");
      } else if (scenario == "dehors") {
        const double x[2] = {-0.03, 0.1};
        repriseDe(a.grille().numeroCellule(x), tous, 1, "ascii", "", "0");
      } else if (scenario == "tronque") {
        reprise(tous, 1, "ascii", "Numero");
      } else if (scenario == "binaire") {
        reprise(tous, 1, "binary", "");
      } else if (scenario == "liquide") {
        reprise(tous, 0, "ascii", "");
      } else if (scenario == "grain") {
        reprise(tous, 1, "ascii", "", "2147483647");
        a.modele.termineReprise();
      } else if (scenario == "absent") {
        a.repriseDe("introuvable", "4");
        a.modele.lisEntreeReprise(0, a.etat);
      } else if (scenario == "sansreprise") {
        a.modele.repriseDepuisFichiers();
      } else if (scenario == "boite") {
        a.lieReprise("reprise", "4");
        a.modele.nbIndicesBoiteGlobale = 6;
        a.modele.indicesBoiteGlobale = {0, 0, 0, 1, 1, 1};
        a.modele.repriseDepuisFichiers();
      } else if (scenario == "rendue") {
        const double dedans[2] = {0.1, 0.1}, dehors[2] = {-0.03, 0.1};
        if (contexte.donneRang() == 0) {
          std::ofstream f("reprise-0_0_4.vtu");
          f << "<VTKFile type=\"UnstructuredGrid\" version=\"0.1\" byte_order=\"LittleEndian\">\n"
            << "  <UnstructuredGrid>\n    <FieldData>\n"
            << "      <DataArray type=\"Float64\" Name=\"CellulesRendues\" NumberOfTuples=\"2\" "
               "NumberOfComponents=\"5\" format=\"ascii\">\n"
            << a.grille().numeroCellule(dedans) << " 0 0 0 0\n"
            << a.grille().numeroCellule(dehors) << " 0 0 0 0\n"
            << "      </DataArray>\n    </FieldData>\n"
            << "    <Piece NumberOfPoints=\"0\" NumberOfCells=\"0\">\n    </Piece>\n  </UnstructuredGrid>\n</VTKFile>\n";
        }
        MPI_Barrier(PETSC_COMM_WORLD);
        a.lieReprise("reprise", "4");
        a.modele.repriseDepuisFichiers();
      } else if (scenario == "octets") {
        std::vector<int> nbEnvoi(static_cast<std::size_t>(P), 0), nbRecus;
        nbEnvoi[0] = 4;
        const std::vector<char> envoi(2, 'x');
        std::vector<char> recus;
        ModeleCellules::echangeOctets(nbEnvoi, envoi, nbRecus, recus, "essai");
      } else if (scenario == "cafe1" || scenario == "cafe2") {
        // Every element goes to the next process.
        std::vector<int> nouveaux = tranchesRectangle(P);
        for (int& p : nouveaux) p = (p + 1) % P;
        if (a.maillage()->nbElementsLocaux() > 0) {
          EntreeCellule* e = a.grille().premiere();
          while (e != a.grille().fin() && e->element < 0) e = a.grille().suivante();
          if (scenario == "cafe1") {
            e->donnees->libere();
            e->donnees = new DonneesInconnues();
          } else {
            GermesCellule& site = a.modele.sitesGermination[a.grille().numeroCourante()];
            site.element = e->element;
            site.germes.emplace_back(1.0, new DCGrain());
          }
        }
        a.migreVers(nouveaux);
      }
      MPI_Barrier(PETSC_COMM_WORLD);
      std::printf("termine sans erreur\n");
    }
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
