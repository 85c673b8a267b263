#include "hotcmd/hotcmd.h"
#include "pc/program.h"

int main() { return pc::RunFromEnvironment("hotcmd", hotcmd::HotcmdMain); }
