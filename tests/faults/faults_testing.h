// What the fault tests share: a scripted run in which a plan of failing DOS
// calls comes into force at a chosen step of the script, and the count of
// file reads a program makes at start-up before its own data files.
//
// Faults count calls of their kind from the moment the plan is put in
// (DosFiles::InjectFault). For a failure during an action the plan is put in
// right after the script's click that sets the action off, so "write:1" is
// the first write of that action whatever the program did before. For a
// failure at start-up the plan is there from the machine's start, and the
// calls are counted from the program's first: the driver file is opened and
// read once, the backdrop opened once and read block by block and once more
// for its palette trailer (BackdropReads), then the program's data files.
#pragma once

#include <string>

#include "pc/program.h"
#include "tests/support/harness.h"

namespace faults_testing {

using testing_support::RunResult;
using testing_support::TempDir;

// Runs `entry` in `dir` under the script `before` followed by `after`, with
// the fault plan put in once every step of `before` has been applied (at the
// machine's start when `before` is empty).
RunResult RunWithFaults(pc::ProgramEntry entry, const TempDir& dir, const std::string& before, const std::string& after,
                        const std::string& plan);

// The reads of the backdrop picture `name` in `dir`: its picture blocks of
// 8048 bytes up to the trailer, where the rows of our backdrops end, and the
// trailer. The tests that count with it see the wrong file fail otherwise.
int BackdropReads(const TempDir& dir, const char* name);

}  // namespace faults_testing
