#include "hotcmd/hotcmd.h"
#include "host/launch.h"

int main() { return pc::RunFromEnvironment("hotcmd", hotcmd::HotcmdMain); }
