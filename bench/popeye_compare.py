#!/usr/bin/env python3
"""Vornisk's solver against Popeye's on the same problems: one batch, and cold solves.

    bench/popeye_compare.py DEPTH FILE VORNISK_CLI POPEYE [--callgrind]

FILE holds EPD or FEN lines. Popeye reads what `vornisk-cli solve --format popeye` writes of
them (castling rights, en passant and Black to move said as Popeye wants them), so both solve
the same problems for every key of a mate in DEPTH. Prints:
- batch: CPU time (user + system, from wait4) of one process solving every problem, each
  program the best of three runs;
- cold: the sum of the CPU times of one process a problem, as a tool that calls the solver
  once per problem sees them (each program's start-up included), best of three rounds per
  problem, the two programs interleaved;
- with --callgrind, the instructions of each batch (valgrind's count, repeatable).
"""
import os
import re
import subprocess
import sys
import tempfile


def cpu_time(argv, stdin_path=None):
    devnull = os.open(os.devnull, os.O_WRONLY)
    actions = [(os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)]
    fd = None
    if stdin_path:
        fd = os.open(stdin_path, os.O_RDONLY)
        actions.append((os.POSIX_SPAWN_DUP2, fd, 0))
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    os.close(devnull)
    if fd is not None:
        os.close(fd)
    if status != 0:
        sys.exit(f"{argv[0]} failed with status {status}")
    return usage.ru_utime + usage.ru_stime


def instructions(argv, stdin_path):
    with open(stdin_path) as stdin:
        run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] +
                             argv, stdin=stdin, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True, check=True)
    return int(re.search(r"Collected : (\d+)", run.stderr).group(1))


def popeye_problems(cli, depth, lines):
    text = subprocess.run([cli, "solve", "--depth", str(depth), "--format", "popeye", "-"],
                          input="".join(lines), capture_output=True, text=True,
                          check=True).stdout
    return text


def main():
    depth, path, cli, popeye = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
    with_callgrind = "--callgrind" in sys.argv[5:]
    lines = [line for line in open(path) if line.strip()]
    with tempfile.TemporaryDirectory() as tmp:
        batch_in = os.path.join(tmp, "batch.epd")
        with open(batch_in, "w") as f:
            f.writelines(lines)
        batch_popeye = os.path.join(tmp, "batch.pop")
        with open(batch_popeye, "w") as f:
            f.write(popeye_problems(cli, depth, lines))
        ours = [cli, "solve", "--depth", depth, "-"]
        theirs = [popeye]
        batch = {name: min(cpu_time(argv, stdin) for _ in range(3))
                 for name, argv, stdin in (("vornisk", ours, batch_in),
                                           ("popeye", theirs, batch_popeye))}
        print(f"{len(lines)} problems, mate in {depth}")
        print(f"batch: vornisk {batch['vornisk']:.3f} s, popeye {batch['popeye']:.3f} s, "
              f"ratio {batch['popeye'] / max(batch['vornisk'], 1e-9):.1f}")
        cold = {"vornisk": 0.0, "popeye": 0.0}
        for i, line in enumerate(lines):
            fen = " ".join(line.split()[:4])
            single = os.path.join(tmp, "one.pop")
            with open(single, "w") as f:
                f.write(popeye_problems(cli, depth, [line]))
            best = {"vornisk": float("inf"), "popeye": float("inf")}
            for r in range(3):
                order = ("vornisk", "popeye") if (i + r) % 2 == 0 else ("popeye", "vornisk")
                for name in order:
                    t = (cpu_time([cli, "solve", "--depth", depth, fen]) if name == "vornisk"
                         else cpu_time([popeye], single))
                    best[name] = min(best[name], t)
            for name in cold:
                cold[name] += best[name]
        print(f"cold: vornisk {cold['vornisk']:.3f} s, popeye {cold['popeye']:.3f} s, "
              f"ratio {cold['popeye'] / max(cold['vornisk'], 1e-9):.1f}")
        if with_callgrind:
            a = instructions(ours, batch_in)
            b = instructions(theirs, batch_popeye)
            print(f"instructions: vornisk {a:,}, popeye {b:,}, ratio {b / a:.1f}")


if __name__ == "__main__":
    main()
