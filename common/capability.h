// Capability lists. Placeholder until the capability module is built.
#pragma once

void capability_setup();
