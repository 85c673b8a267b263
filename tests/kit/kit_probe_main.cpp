/*
 * Hands KitProbeMain to the host launcher under the name kit_probe.
 */
#include "host/launch.h"
#include "tests/kit/kit_probe.h"

int main() { return pc::RunFromEnvironment("kit_probe", KitProbeMain); }
