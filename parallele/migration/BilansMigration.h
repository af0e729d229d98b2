#pragma once

// The two count messages of a migration step between the processes of a
// pair: what the handing side hands over, then what the deciding side sends
// back. Blocking, on the fixed tag 66 (outside the tag rule of the neighbour
// exchanges), on the communicator of the parallel context. The receives check
// the number of ints that arrived and that no count is negative: the transfers
// size their buffers from these counts. A datatype whose size cannot be read
// ends the job.

namespace KvPartitionnement {

// Elements, nodes, element-weight sum and node-weight sum handed over.
void envoieBilanAller(int partenaire, int elements, int noeuds, int poidsElements, int poidsNoeuds);
void recoitBilanAller(int partenaire, int& elements, int& noeuds, int& poidsElements, int& poidsNoeuds);
// Elements and nodes sent back in the decision stage.
void envoieBilanRetour(int partenaire, int elements, int noeuds);
void recoitBilanRetour(int partenaire, int& elements, int& noeuds);

} // namespace KvPartitionnement
