#include "host/launch.h"
#include "pixsmith/pixsmith.h"

int main() {
  using pixsmith::PixsmithMain;
  return pc::RunFromEnvironment("pixsmith", PixsmithMain);
}
