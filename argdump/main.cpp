/*
 * Runs the report on the process's arguments and environment, writing to standard output.
 */
#include "argdump.h"

extern char** environ;

int main(int argc, char** argv) {
  return argdump::ArgdumpMain(argc, argv, environ);
}
