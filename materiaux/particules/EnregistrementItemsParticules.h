#pragma once

// Registration of the particle items, in their catalogue order.

namespace nuv {

void enregistreItemsParticules();

} // namespace nuv
