#!/usr/bin/env python3
"""How our backdrop loader compares with Pillow's PCX decoder on the same
run-length data, side by side in one run.

    python3 bench/kit/backdrop_vs_pillow.py BUILD

BUILD is a build folder with the benchmarks (e.g. build-test); the picture is
its stage/hotcmd.ppp. Ours is bench_kit's LoadBackdropBuilt/hotcmd: the file read in
blocks, decoded and every pixel painted through the adapter's ports. Pillow's
is its PCX run-length decoder alone, on the same bytes without the palette
trailer (the format is PCX's without the header). Both are processor time per
picture. Pillow comes from Debian's python3-pil; this script installs nothing
and stops with a note when Pillow is missing.
"""
import json
import os
import statistics
import subprocess
import sys
import time

DEBIAN_PYTHON = "/usr/bin/python3"
WIDTH, HEIGHT = 640, 350
TRAILER = 769


def import_pillow():
    try:
        import PIL
        from PIL import Image
        return PIL, Image
    except ImportError:
        pass
    # A python3 of its own (pyenv, a venv) does not see Debian's packages.
    if os.path.realpath(sys.executable) != os.path.realpath(DEBIAN_PYTHON) and os.path.exists(DEBIAN_PYTHON) \
            and not os.environ.get("MEROK_PILLOW_RETRY"):
        os.environ["MEROK_PILLOW_RETRY"] = "1"
        os.execv(DEBIAN_PYTHON, [DEBIAN_PYTHON, os.path.abspath(__file__)] + sys.argv[1:])
    sys.exit("backdrop_vs_pillow: Pillow is missing; install Debian's python3-pil "
             "(sudo apt-get install python3-pil) and run this again. Nothing was measured or installed.")


def pillow_ms(Image, data):
    """Median processor time of one decode, in milliseconds."""
    rle = data[:-TRAILER] if len(data) > TRAILER and data[-TRAILER] == 12 else data

    def decode():
        image = Image.core.new("P", (WIDTH, HEIGHT))
        decoder = Image._getdecoder("P", "pcx", ("P", WIDTH))
        decoder.setimage(image)
        decoder.decode(rle)
        return image

    # The decoder must have filled the whole picture: the last row's last pixel.
    image = decode()
    want = last_pixel(rle)
    if want is not None and image.getpixel((WIDTH - 1, HEIGHT - 1)) != want:
        sys.exit("backdrop_vs_pillow: Pillow's decoder did not decode the whole picture")
    samples = []
    for _ in range(15):
        runs = 50
        start = time.process_time()
        for _ in range(runs):
            decode()
        samples.append((time.process_time() - start) / runs * 1000)
    return statistics.median(samples)


def last_pixel(rle):
    """The value of the picture's last pixel, worked out from the run-length code."""
    count, i, value = 0, 0, None
    while i < len(rle) and count < WIDTH * HEIGHT:
        b = rle[i]
        if b >= 0xC0 and i + 1 < len(rle):
            count += b & 0x3F
            value = rle[i + 1]
            i += 2
        else:
            count += 1
            value = b
            i += 1
    return value if count == WIDTH * HEIGHT else None


def ours_ms(bench_kit):
    out = subprocess.run([bench_kit, "--benchmark_filter=^LoadBackdropBuilt/hotcmd$", "--benchmark_format=json",
                          "--benchmark_repetitions=5", "--benchmark_min_time=0.2"],
                         check=True, capture_output=True, text=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    if not runs:
        sys.exit("backdrop_vs_pillow: bench_kit has no LoadBackdropBuilt/hotcmd benchmark")
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    return statistics.median(b["cpu_time"] * scale[b["time_unit"]] for b in runs)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: " + __doc__.split("\n\n")[1].strip())
    build = sys.argv[1]
    bench_kit = os.path.join(build, "bench", "kit", "bench_kit")
    picture = os.path.join(build, "stage", "hotcmd.ppp")
    if not os.access(bench_kit, os.X_OK):
        sys.exit(f"backdrop_vs_pillow: no {bench_kit} (build the benchmarks first)")
    with open(picture, "rb") as f:
        data = f.read()
    PIL, Image = import_pillow()
    pillow = pillow_ms(Image, data)
    ours = ours_ms(bench_kit)
    print(f"picture: {picture} ({len(data)} bytes)")
    print(f"LoadBackdrop (bench_kit LoadBackdropBuilt/hotcmd): {ours:.3f} ms")
    print(f"Pillow {PIL.__version__} PCX decoder: {pillow:.3f} ms")
    print(f"ratio LoadBackdrop / Pillow: {ours / pillow:.2f}")


if __name__ == "__main__":
    main()
