#!/usr/bin/env python3
"""Runs every command block of README.md, so that the README cannot drift
from the code. Each ```sh block runs as one bash script (stopping at the first
failing command), in README order, where its comment line says:

    <!-- ci: checkout -->      from the checkout's top folder
    <!-- ci: package -->       from the checkout's top folder (its Release
                               build is reused): the block builds and installs
                               the Debian package (`sudo apt install` runs as
                               `apt-get install -y`); the installed hotcmd must
                               then start under a script in a shell's folder
                               that holds the shell's own (foreign)
                               EGAVGA.BGI, leave that file alone, and have its
                               manual page. The package is purged after the
                               last block, and must leave no file behind
    <!-- ci: home-install -->  from the checkout's top folder with a scratch
                               HOME: the block installs into ~/.local, whose
                               programs must start in such a shell's folder,
                               also once the prefix is moved elsewhere
    (no comment)               in a shell's folder ~/dos/merok (a scratch
                               HOME) holding sample shell files (ICONS.DAT,
                               MEROK.KEY, MEROK.PAL) and the shell's own
                               EGAVGA.BGI, with the package's programs on PATH

Lines are run as written, with these exceptions, so that CI neither blocks
nor spends hours:
  - a line that starts hotcmd or pixsmith in a window (bash scripts/run, or
    hotcmd [FOLDER] without MEROK_SCRIPT) runs in the background on the virtual
    display: its window must appear, show the revealed picture, stay open
    waiting for the user, and close with exit code 0 when asked to close;
  - `bash scripts/web` (which serves the site for ever) runs in the
    background until the page and a program's code can be fetched from it,
    and is stopped then;
  - `bash scripts/fuzz [N] ...` runs at most 10 seconds a target, and one
    second a target that an earlier line has already fuzzed: a target is
    fuzzed at length once, and the later lines still run, briefly;
  - a benchmark runs each case briefly;
  - a fuzz finding the README names as an example is made first from one of
    its target's seeds; the target runs it, and a seed that does not crash
    may end the minimizer with libFuzzer's "did not crash" (exit status 1);
    as the minimizer runs such a seed -runs times over, -runs and
    -max_total_time are at most 10;
  - a line named by --done (already run by .ci/run) is skipped;
  - a block that runs `bash scripts/test --sanitize`, `--clang` or
    `bash scripts/fuzz` waits first until .ci/run's background build of that
    configuration has ended (--prebuilt PRESET=LOCKFILE: the build holds the
    lock until then), so that no build folder is built by two at once.

    python3 .ci/readme_commands.py [--done LINE]...
"""
import argparse
import fcntl
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMS = ["hotcmd", "pixsmith", "argdump", "merokfile", "pppconv"]


PACKAGE = "merok-tools"
# The shell's own graphics driver file, as a shell's folder holds it: bytes of
# a DOS driver that are not ours.
FOREIGN_DRIVER = b"pk\b\bBGI Device Driver (EGAVGA) 2.00 - Mar 21 1988\r\n\x1a" + bytes(range(256)) * 20


# Sourced by every block: the window check.
PRELUDE = r"""
set -euo pipefail
ci_window_run() {  # PROGRAM COMMAND...: COMMAND starts PROGRAM in a window
  local program=$1 pid window colours code
  shift
  echo "ci: starting in a window: $*"
  MEROK_MUTE=1 "$@" &
  pid=$!
  window=$(timeout 1200 xdotool search --sync --name "^$program\$" | head -n 1) || true
  [ -n "$window" ] || { echo "ci: no $program window appeared"; kill "$pid" 2>/dev/null; return 1; }
  # The picture is revealed: a blacked-out screen shows one colour.
  for _ in $(seq 1 100); do
    colours=$(python3 "$CI_TOP/tests/support/xwindow.py" colours "$window")
    [ "$colours" -ge 8 ] && break
    sleep 0.1
  done
  [ "$colours" -ge 8 ] || { echo "ci: the $program window shows only $colours colours"; kill "$pid"; return 1; }
  sleep 2
  kill -0 "$pid" 2>/dev/null || { echo "ci: $program did not wait for the user"; return 1; }
  python3 "$CI_TOP/tests/support/xwindow.py" close "$window"
  code=0
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { echo "ci: $program did not end when its window closed"; kill "$pid"; return 1; }
  wait "$pid" || code=$?
  [ "$code" -eq 0 ] || { echo "ci: $program ended with exit code $code"; return 1; }
  echo "ci: $program showed its window ($colours colours), waited, and closed with exit code 0"
}
ci_web_serve() {  # COMMAND...: builds the site and serves it on port 8080 for ever
  local pid served=no
  echo "ci: serving in the background: $*"
  "$@" &
  pid=$!
  for _ in $(seq 1 1200); do
    python3 - <<'PY' && { served=yes; break; }
import sys, urllib.request
try:
    page = urllib.request.urlopen("http://localhost:8080/?program=hotcmd", timeout=5).read()
    code = urllib.request.urlopen("http://localhost:8080/hotcmd.wasm", timeout=5).read()
except OSError:
    sys.exit(1)
if b"merok_page.js" not in page or code[:4] != b"\0asm":
    sys.exit("ci: the served site is not the programs' page")
print(f"ci: the page ({len(page)} bytes) and hotcmd.wasm ({len(code)} bytes) are served")
PY
    kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; echo "ci: $* ended before it served the site"; return 1; }
    sleep 1
  done
  kill -0 "$pid" 2>/dev/null || { echo "ci: $* did not keep serving"; return 1; }
  kill "$pid"
  [ "$served" = yes ] || { wait "$pid" 2>/dev/null || true; echo "ci: $* never served the site"; return 1; }
  wait "$pid" 2>/dev/null || true
}
ci_finding() {  # TARGET FINDING COMMAND...: runs COMMAND on a made-up finding
  local target=$1 finding=$2 code=0
  shift 2
  if [ ! -e "$finding" ]; then
    mkdir -p "$(dirname "$finding")"
    cp "$(ls -d build-fuzz/tests/fuzz/seeds/"$target"/* | head -n 1)" "$finding"
  fi
  "$@" || code=$?
  case " $* " in
    *" -minimize_crash=1 "*) [ "$code" -le 1 ] ;;
    *) [ "$code" -eq 0 ] ;;
  esac
}
"""


def blocks(readme):
    """(line number, mode, lines) of every ```sh block."""
    found = []
    lines = readme.splitlines()
    i = 0
    while i < len(lines):
        if lines[i].strip() == "```sh":
            mode = "shell-folder"
            j = i - 1
            while j >= 0 and not lines[j].strip():
                j -= 1
            match = re.fullmatch(r"<!-- ci: ([a-z-]+) -->", lines[j].strip()) if j >= 0 else None
            if match:
                mode = match.group(1)
            body = []
            i += 1
            while i < len(lines) and lines[i].strip() != "```":
                body.append(lines[i])
                i += 1
            found.append((i - len(body), mode, body))
        i += 1
    return found


def ci_form(line, done, fuzzed):
    """What CI runs for one README line; fuzzed holds the fuzz targets that
    earlier lines ran ("*" for all of them)."""
    stripped = line.strip()
    if stripped.split("#")[0].strip() in done:
        return f": already run by .ci/run: {stripped}"
    command = stripped.split("#")[0].strip()
    run = re.fullmatch(r"bash scripts/run(?: (hotcmd|pixsmith))?", command)
    if run:
        return f"ci_window_run {run.group(1) or 'pixsmith'} {command}"
    window = re.search(r"(?:^|(?<=\s))((?:\./)?(hotcmd|pixsmith)(?:\s+[^\s-]\S*)?)\s*$", command)
    if window and "MEROK_SCRIPT" not in command:
        before, program = command[: window.start()], window.group(2)
        return f"{before}ci_window_run {program} {window.group(1)}"
    install = re.fullmatch(r"sudo apt install (.+)", command)
    if install:
        as_root = "" if os.geteuid() == 0 else "sudo "
        return f"{as_root}env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq {install.group(1)}"
    if command == "bash scripts/web":
        return f"ci_web_serve {command}"
    fuzz = re.fullmatch(r"bash scripts/fuzz(?: (\d+))?((?: \w+)*)", command)
    if fuzz:
        targets = set(fuzz.group(2).split()) or {"*"}
        again = "*" in fuzzed or ("*" not in targets and targets <= fuzzed)
        fuzzed |= targets
        seconds = min(int(fuzz.group(1) or 60), 1 if again else 10)
        return f"bash scripts/fuzz {seconds}{fuzz.group(2)}"
    finding = re.fullmatch(r"build-fuzz/tests/fuzz/(\w+) .*(build-fuzz/fuzz-findings/\S+)", command)
    if finding:
        command = re.sub(r"-(runs|max_total_time)=(\d+)", lambda m: f"-{m.group(1)}={min(int(m.group(2)), 10)}", command)
        return f"ci_finding {finding.group(1)} {finding.group(2)} {command}"
    if re.match(r"\S*bench/\S+/bench_\w+$", command):
        return f"{command} --benchmark_min_time=0.01"
    return line


def foreign_shell_folder(folder):
    """A shell's folder as DOS left it: the shell's own EGAVGA.BGI, nothing of ours."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "EGAVGA.BGI"), "wb") as f:
        f.write(FOREIGN_DRIVER)


def check_started(command, folder, env, what, shell=None):
    """command (a list) must start in folder under a script, wait for the user
    with its screen shown, and leave the shell's driver file alone (in the
    shell's folder: folder itself unless the command names another)."""
    shell = shell or folder
    with tempfile.TemporaryDirectory() as scratch:
        script = os.path.join(scratch, "wait.txt")
        shot = os.path.join(scratch, "shot.png")
        with open(script, "w") as f:
            f.write("wait 20\n")
        result = subprocess.run(command, cwd=folder, capture_output=True, text=True,
                                env=dict(env, MEROK_SCRIPT=script, MEROK_SHOT=shot))
        # The script ends while the program waits for the user: 124.
        if result.returncode != 124 or not os.path.exists(shot):
            sys.exit(f"ci: {what}: {' '.join(command)} did not start under a script in {folder} "
                     f"(exit {result.returncode}): {result.stderr.strip()}")
    with open(os.path.join(shell, "EGAVGA.BGI"), "rb") as f:
        if f.read() != FOREIGN_DRIVER:
            sys.exit(f"ci: {what}: the shell's own EGAVGA.BGI in {shell} was changed")
    print(f"ci: {what}: {' '.join(command)} started beside the shell's own driver file and left it alone")


def package_files():
    """The files (not folders) the installed package holds."""
    listed = subprocess.run(["dpkg", "-L", PACKAGE], capture_output=True, text=True, check=True).stdout.split()
    return [path for path in listed if os.path.isfile(path) or os.path.islink(path)]


def check_package(scratch, env):
    status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", PACKAGE], capture_output=True, text=True)
    if status.stdout != "install ok installed":
        sys.exit(f"ci: the install block did not install {PACKAGE} ({status.stdout or status.stderr.strip()})")
    folder = os.path.join(scratch, "package-check", "merok")
    foreign_shell_folder(folder)
    for program in ("hotcmd", "pixsmith"):
        check_started([f"/usr/bin/{program}"], folder, env, "the installed package")
    page = subprocess.run(["man", "-w", "hotcmd"], capture_output=True, text=True, env=env)
    if page.returncode != 0 or not page.stdout.startswith("/usr/share/man/"):
        sys.exit(f"ci: man -w hotcmd finds no installed page: {page.stdout.strip()} {page.stderr.strip()}")
    files = package_files()
    print(f"ci: {PACKAGE} is installed ({len(files)} files), its manual page is {page.stdout.strip()}")
    return files


def purge_package(files):
    subprocess.run((["sudo"] if os.geteuid() != 0 else []) + ["apt-get", "purge", "-y", "-qq", PACKAGE],
                   check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
    status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", PACKAGE], capture_output=True, text=True)
    if status.returncode == 0 and status.stdout.split()[-1] != "not-installed":
        sys.exit(f"ci: {PACKAGE} is still known to dpkg after the purge: {status.stdout}")
    left = [path for path in files + ["/usr/share/merok-tools", "/usr/share/doc/merok-tools"] if os.path.lexists(path)]
    if left:
        sys.exit(f"ci: the purge left {', '.join(left)}")
    print(f"ci: {PACKAGE} purged; none of its {len(files)} files is left")


def check_home_install(home, scratch, env):
    prefix = os.path.join(home, ".local")
    layout = ["bin/hotcmd", "bin/pixsmith", "bin/argdump", "bin/merokfile", "bin/pppconv",
              "share/merok-tools/EGAVGA.BGI", "share/merok-tools/hotcmd.ppp", "share/merok-tools/icon_def.ppp",
              "share/man/man1/hotcmd.1.gz", "share/man/man5/merok-files.5.gz"]
    missing = [f for f in layout if not os.path.exists(os.path.join(prefix, f))]
    if missing:
        sys.exit(f"ci: the installation into ~/.local left out {', '.join(missing)}")
    folder = os.path.join(scratch, "home-check", "merok")
    foreign_shell_folder(folder)
    path = dict(env, PATH=os.path.join(prefix, "bin") + os.pathsep + env["PATH"])
    check_started(["hotcmd"], folder, path, "installed into ~/.local")
    moved = os.path.join(scratch, "moved-prefix")
    shutil.move(prefix, moved)
    check_started([os.path.join(moved, "bin", "pixsmith")], folder, env, "the prefix moved")
    check_started([os.path.join(moved, "bin", "hotcmd"), folder], scratch, env, "the prefix moved, a folder named",
                  shell=folder)


def sample_shell_folder(scratch):
    """A shell's folder with a few of the shell's own files and its own driver file."""
    foreign_shell_folder(scratch)
    key = bytearray(b"\x06MK-KEY")
    lines = [b"C:\\DOS\\EDIT.EXE", b"", b"C:\\NC\\NC.EXE"] + [b""] * 9
    for text in lines:
        key += bytes([len(text)]) + text
    key += bytes([1, 0, 1] + [0] * 9)
    with open(os.path.join(scratch, "MEROK.KEY"), "wb") as f:
        f.write(key)
    # Three icons: a frame, stripes and a diagonal, on the background colour 2.
    icons = bytearray()
    for n in range(3):
        screen = [[2] * 35 for _ in range(25)]
        for y in range(25):
            for x in range(35):
                if (n == 0 and (x in (0, 34) or y in (0, 24))) or (n == 1 and y % 4 == 0) or (n == 2 and x == y):
                    screen[y][x] = (9 + n) % 16
        record = bytearray([34, 0, 24, 0])
        for y in range(25):
            for plane in (3, 2, 1, 0):
                for byte in range(5):
                    bits = 0
                    for bit in range(8):
                        x = byte * 8 + bit
                        if x < 35 and screen[y][x] >> plane & 1:
                            bits |= 0x80 >> bit
                    record.append(bits)
        record += bytes(2)
        icons += record + bytes(512 - len(record))
    with open(os.path.join(scratch, "ICONS.DAT"), "wb") as f:
        f.write(icons)
    standard = [(0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42), (42, 21, 0), (42, 42, 42),
                (21, 21, 21), (21, 21, 63), (21, 63, 21), (21, 63, 63), (63, 21, 21), (63, 21, 63), (63, 63, 21),
                (63, 63, 63)]
    with open(os.path.join(scratch, "MEROK.PAL"), "wb") as f:
        f.write(bytes(v for rgb in standard for v in rgb))


PREBUILT = {}  # preset: the lock file its background build holds
# The configuration a command line builds, for the ones .ci/run prebuilds.
PRESET_OF = [(re.compile(r"bash scripts/test --(sanitize|clang)\b"), None),
             (re.compile(r"bash scripts/fuzz\b"), "fuzz")]


def wait_for_prebuilt(locks, body, done):
    """Waits until the background builds of the configurations the block's
    lines (those that run) use have ended."""
    for line in body:
        command = line.split("#")[0].strip()
        if not command or command in done:
            continue
        for pattern, preset in PRESET_OF:
            found = pattern.search(command)
            lock = locks.get(preset or (found.group(1) if found else ""))
            if found and lock:
                started = time.monotonic()
                with open(lock, "a") as f:
                    fcntl.flock(f, fcntl.LOCK_EX)
                print(f"ci: the background build for `{command}` had ended "
                      f"({time.monotonic() - started:.0f} s waited)", flush=True)


def run_block(number, mode, body, cwd, env, done, fuzzed):
    wait_for_prebuilt(PREBUILT, body, done)
    script = PRELUDE + "\n".join(ci_form(line, done, fuzzed) for line in body)
    print(f"\n== README line {number} ({mode}, in {cwd})", flush=True)
    for line in body:
        print(f"   {line}")
    started = time.monotonic()
    result = subprocess.run(["bash", "-c", script], cwd=cwd, env=env)
    print(f"== {time.monotonic() - started:.0f} s", flush=True)
    if result.returncode != 0:
        sys.exit(f"ci: the README block at line {number} failed (exit status {result.returncode})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--done", action="append", default=[], help="a README line that .ci/run has already run")
    parser.add_argument("--prebuilt", nargs="*", default=[], metavar="PRESET=LOCKFILE",
                        help="a configuration built in the background, and the lock its build holds until it ends")
    args = parser.parse_args()
    with open(os.path.join(TOP, "README.md"), encoding="utf-8") as f:
        found = blocks(f.read())
    modes = {"checkout", "package", "home-install", "shell-folder"}
    for number, mode, _ in found:
        if mode not in modes:
            sys.exit(f"ci: README line {number}: unknown mode {mode}")

    scratch = tempfile.mkdtemp(prefix="merok-readme-")
    home = os.path.join(scratch, "home")
    os.makedirs(home)
    PREBUILT.update(item.split("=", 1) for item in args.prebuilt)
    env = dict(os.environ, CI_TOP=TOP)
    shell_folder = None
    package = None  # the installed package's files
    fuzzed = set()
    try:
        for number, mode, body in found:
            if mode == "checkout":
                run_block(number, mode, body, TOP, env, args.done, fuzzed)
            elif mode == "package":
                run_block(number, mode, body, TOP, env, args.done, fuzzed)
                package = check_package(scratch, env)
            elif mode == "home-install":
                install_home = os.path.join(scratch, "install-home")
                os.makedirs(install_home)
                run_block(number, mode, body, TOP, dict(env, HOME=install_home), args.done, fuzzed)
                check_home_install(install_home, scratch, env)
            else:
                if package is None:
                    sys.exit(f"ci: README line {number} needs the installed package; the install block must come first")
                if shell_folder is None:
                    shell_folder = os.path.join(home, "dos", "merok")
                    sample_shell_folder(shell_folder)
                run_block(number, mode, body, shell_folder, dict(env, HOME=home), args.done, fuzzed)
        if package is not None:
            purge_package(package)
            package = None
    finally:
        if package is not None:
            subprocess.run((["sudo"] if os.geteuid() != 0 else []) + ["apt-get", "purge", "-y", "-qq", PACKAGE],
                           env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"\nci: all {len(found)} command blocks of the README ran")


if __name__ == "__main__":
    main()
