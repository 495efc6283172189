"""The measurements behind `bench/run`, one subcommand per figure group.

Each prints `figure NAME VALUE GOAL DETAIL...` lines, where VALUE is a ratio
of two measurements taken side by side in this run and GOAL is `=X`, `<=X`
or `-` (no goal).

Usage: python3 measure.py (runtime|expansion|compile|build) ROOT WORK [--quick]
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import time

import user_crates

PAIRS = ["struct", "enum", "replace"]


def run(cmd, cwd, env=None, quiet=True):
    """Runs `cmd`, failing loudly with its output when it fails."""
    result = subprocess.run(
        cmd, cwd=cwd, env={**os.environ, **(env or {})}, capture_output=quiet, text=True
    )
    if result.returncode != 0:
        sys.stderr.write((result.stdout or "") + (result.stderr or ""))
        raise SystemExit(f"failed: {' '.join(cmd)}")
    return result.stdout


def timed(cmd, cwd, env=None):
    start = time.perf_counter()
    run(cmd, cwd, env)
    return time.perf_counter() - start


def figure(name, value, goal, detail=""):
    print(f"figure {name} {value:.2f} {goal} {detail}".rstrip(), flush=True)


def runtime(root, work, quick):
    """Instructions of each generated projection loop over its hand-written twin."""
    target = f"{work}/runtime"
    run(["cargo", "build", "--release", "--target-dir", target],
        cwd=f"{root}/bench/runtime")
    binary = f"{target}/release/kelvane_bench_runtime"
    for pair in PAIRS:
        counts = {}
        for side in ("generated", "manual"):
            function = f"{pair}_{side}"
            out = f"{target}/callgrind.{function}"
            run(["valgrind", "--tool=callgrind", f"--toggle-collect={function}",
                 f"--callgrind-out-file={out}", binary], cwd=target)
            with open(out) as f:
                totals = re.search(r"^totals: (\d+)", f.read(), re.M)
            counts[side] = int(totals.group(1)) if totals else 0
            if counts[side] == 0:
                raise SystemExit(f"callgrind collected nothing in {function}")
        figure(f"runtime.{pair}", counts["generated"] / counts["manual"], "=1.00",
               f"instructions {counts['generated']} vs {counts['manual']} hand-written")


def expansion(root, work, quick):
    """The in-process derive over syn's parse-only time, and its cost per field."""
    out = run(["cargo", "test", "--release", "-q", "-p", "kelvane_internal", "--lib",
               "bench_tests::", "--", "--ignored", "--nocapture", "--test-threads=1"],
              cwd=root, env={"KELVANE_BENCH_ROUNDS": "5" if quick else "25"})
    # The quiet test harness may put its progress dots in front of a line.
    lines = [dict(kv.split("=") for kv in line.split()[2:])
             for line in (line.lstrip(".") for line in out.splitlines())
             if line.startswith("bench ")]
    speed = next(line for line in lines if "ratio" in line)
    figure("expansion.derive_vs_parse", float(speed["ratio"]), "<=2.00",
           f"{speed['derive_us']} us vs {speed['parse_us']} us per item, {speed['items']} items")
    # Any derive with this output parses its input and makes every output
    # token, at the least by copying one: parse + floor is the least it takes.
    derive, parse, floor = (float(speed[key]) for key in ("derive_us", "parse_us", "floor_us"))
    figure("expansion.floor_vs_parse", floor / parse, "-",
           f"{floor:.2f} us per item to copy the output tokens one by one, no parsing or logic")
    figure("expansion.derive_vs_parse_and_floor", derive / (parse + floor), "-",
           "the derive over the least that any derive with the same output takes")
    per_field = {int(line["fields"]): float(line["per_field_us"])
                 for line in lines if "fields" in line}
    figure("expansion.scaling", per_field[1000] / per_field[10], "<=1.50",
           " ".join(f"{n}:{us}us/field" for n, us in sorted(per_field.items())))


def compile_time(root, work, quick):
    """`cargo check` of a user's crate with #[kelvane] against hand-written and plain versions."""
    crates = f"{work}/user_crates"
    shutil.rmtree(crates, ignore_errors=True)
    os.makedirs(crates)
    items = 500
    argv, sys.argv = sys.argv, ["user_crates.py", crates, str(items), root]
    user_crates.main()
    sys.argv = argv
    shutil.copy(f"{root}/Cargo.lock", crates)
    env = {"CARGO_INCREMENTAL": "0", "CARGO_TARGET_DIR": f"{crates}/target"}
    run(["cargo", "check", "-q", "--workspace"], cwd=crates, env=env)
    expanded = expanded_source(crates, env)
    add_crate(crates, "expanded", expanded)
    for part in GENERATED_PARTS:
        add_crate(crates, f"without_{part}", without(expanded, [part]))
    add_crate(crates, "without_all", without(expanded, list(GENERATED_PARTS)))
    run(["cargo", "check", "-q", "--workspace"], cwd=crates, env=env)
    rounds = 3 if quick else 9
    versions = ["kelvane", "manual", "plain", "expanded",
                *(f"without_{part}" for part in GENERATED_PARTS), "without_all"]
    times = {version: [] for version in versions}
    for _ in range(rounds):
        for version, samples in times.items():
            os.utime(f"{crates}/user_{version}/src/lib.rs")
            samples.append(timed(["cargo", "check", "-q", "-p", f"user_{version}"], crates, env))
    median = {version: statistics.median(samples) for version, samples in times.items()}
    detail = lambda a, b: f"{median[a]:.2f}s vs {median[b]:.2f}s, {items} items, median of {rounds}"
    # The goals are judged on rustc's instruction counts below, which the load of the
    # machine does not move; the times vary by about 0.1 between runs.
    figure("compile.kelvane_vs_manual", median["kelvane"] / median["manual"], "-",
           detail("kelvane", "manual"))
    figure("compile.kelvane_vs_expanded", median["kelvane"] / median["expanded"], "-",
           detail("kelvane", "expanded") + "; the macros' own share of the check")
    figure("compile.kelvane_vs_plain", median["kelvane"] / median["plain"], "-",
           detail("kelvane", "plain"))
    figure("compile.manual_vs_plain", median["manual"] / median["plain"], "-",
           detail("manual", "plain"))
    figure("compile.expanded_vs_manual", median["expanded"] / median["manual"], "-",
           detail("expanded", "manual") + "; the generated code alone, without the macros")
    for part, (what, _) in GENERATED_PARTS.items():
        version = f"without_{part}"
        figure(f"compile.{version}_vs_manual", median[version] / median["manual"], "-",
               detail(version, "manual") + f"; the generated code without {what}")
    figure("compile.without_all_vs_manual", median["without_all"] / median["manual"], "-",
           detail("without_all", "manual") + "; the generated code without all of these")
    if not quick:
        counts = check_instructions(crates, env, ["kelvane", "expanded", "manual"])
        for base, goal in (("expanded", "<=1.05"), ("manual", "<=1.35")):
            figure(f"compile.kelvane_vs_{base}.instructions", counts["kelvane"] / counts[base], goal,
                   f"instructions {counts['kelvane']} vs {counts[base]}, rustc under callgrind")


# Runs rustc under callgrind for the crates named in $KELVANE_CALLGRIND_CRATES, and
# plainly for the others (cargo calls a RUSTC_WRAPPER with rustc's path first).
CALLGRIND_WRAPPER = """#!/bin/sh
rustc=$1; shift
name= prev=
for arg in "$@"; do [ "$prev" = --crate-name ] && name=$arg; prev=$arg; done
case " $KELVANE_CALLGRIND_CRATES " in
  *" $name "*) exec valgrind -q --tool=callgrind \\
      --callgrind-out-file="$KELVANE_CALLGRIND_DIR/$name.out" "$rustc" "$@" ;;
esac
exec "$rustc" "$@"
"""


def check_instructions(crates, env, versions):
    """The instructions that rustc takes to check `user_{version}`, side by side in one cargo run."""
    wrapper = f"{crates}/callgrind-rustc"
    with open(wrapper, "w") as f:
        f.write(CALLGRIND_WRAPPER)
    os.chmod(wrapper, 0o755)
    names = [f"user_{version}" for version in versions]
    for name in names:
        os.utime(f"{crates}/{name}/src/lib.rs")
    run(["cargo", "check", "-q", *(arg for name in names for arg in ("-p", name))], crates,
        {**env, "RUSTC_WRAPPER": wrapper, "KELVANE_CALLGRIND_CRATES": " ".join(names),
         "KELVANE_CALLGRIND_DIR": crates})
    counts = {}
    for version, name in zip(versions, names):
        with open(f"{crates}/{name}.out") as f:
            totals = re.search(r"^totals: (\d+)", f.read(), re.M)
        if not totals:
            raise SystemExit(f"callgrind collected nothing for {name}")
        counts[version] = int(totals.group(1))
    return counts


# The generated items that hand-written projection does without, as the
# pretty-printed expansion shows them: (what they are, their patterns).
# Checking the expansion without one of them tells what it costs.
GENERATED_PARTS = {
    "unpin_items": ("the Unpin impls", [
        r"(#\[doc =\s*\"[^\"]*\"\]\s*)?"
        r"impl[^{;]*::kelvane::__private::Unpin\s+for\s[^{]*\{\s*\}",
    ]),
    "drop_items": ("the guard against a Drop impl", [
        r"#\[doc\(hidden\)\]\s*impl[^{]*::kelvane::(__private::)?UsePinnedDropInsteadOfDrop "
        r"for [^{]*\{\s*const NOT_SPECIALIZED: \(\) = \(\);\s*\}",
    ]),
    "stand_ins": ("the stand-ins of the methods an item does not have", [
        r"#\[doc\(hidden\)\]\s*(#\[allow\(unreachable_pub\)\]\s*)?(pub(\([^)]*\))?\s+)?"
        r"fn \w+<[^{]*?where\s+Self:\s*::kelvane::__private::\w+<'\w+>\s*\{\s*loop \{\}\s*\}",
    ]),
    # Last: the patterns above include some of these attributes.
    "lint_allowances": ("the lint attributes", [
        r"#\[(allow|forbid)\((?:[^()]|\([^()]*\))*\)\]",
    ]),
}


def without(source, parts):
    """`source` with the items of `parts` removed; fails when a pattern finds nothing."""
    for part in parts:
        for pattern in GENERATED_PARTS[part][1]:
            source, found = re.subn(pattern, "", source, flags=re.S)
            if not found:
                raise SystemExit(f"no {part} in the expansion: its printed shape has changed")
    return source


def expanded_source(crates, env):
    """The macro output of `user_kelvane`, as source without macros.

    It tells the cost of checking the generated code apart from the cost of
    running the macros. The expanded source comes from the compiler's
    `-Zunpretty=expanded`, which a stable compiler gives with RUSTC_BOOTSTRAP.
    """
    expanded = run(["cargo", "rustc", "-q", "-p", "user_kelvane", "--profile", "check", "--",
                    "-Zunpretty=expanded"], cwd=crates, env={**env, "RUSTC_BOOTSTRAP": "1"})
    # The helper attributes stay in the expansion; the prelude lines need a nightly compiler.
    # (Not the ones that the generated impls' documentation quotes in backticks.)
    expanded = re.sub(r"(?<!`)#\[pin(\(__private\([^()]*\)\))?\]", "", expanded)
    expanded = re.sub(r"^(#!\[feature\(prelude_import\)\]|#\[prelude_import\]|"
                      r"use std::prelude::.*;|extern crate std;)$", "", expanded, flags=re.M)
    # Printed without their spans, the expanded items raise lints that the
    # macro output does not; their messages would only add time.
    return "#![allow(warnings)]\n" + expanded


def add_crate(crates, version, source):
    """Adds the workspace member `user_{version}`, with the dependencies of `user_kelvane`."""
    name = f"user_{version}"
    os.makedirs(f"{crates}/{name}/src", exist_ok=True)
    with open(f"{crates}/user_kelvane/Cargo.toml") as f:
        manifest = f.read().replace("user_kelvane", name)
    with open(f"{crates}/{name}/Cargo.toml", "w") as f:
        f.write(manifest)
    with open(f"{crates}/{name}/src/lib.rs", "w") as f:
        f.write(source)
    with open(f"{crates}/Cargo.toml") as f:
        workspace = f.read()
    with open(f"{crates}/Cargo.toml", "w") as f:
        f.write(re.sub(r"^(members = \[.*)\]$", rf'\1, "{name}"]', workspace, flags=re.M))


def build_cost(root, work, quick):
    """A cold build of kelvane_internal over a cold build of its dependencies alone."""
    base = f"{work}/build_cost"
    shutil.rmtree(base, ignore_errors=True)
    os.makedirs(f"{base}/deps_only/src")
    shutil.copytree(f"{root}/kelvane_internal", f"{base}/kelvane_internal",
                    ignore=shutil.ignore_patterns("target"))
    # The copy goes without its dev-dependencies, which name the runtime crate
    # (not built here); the other crate gets the [dependencies] table alone,
    # which may be missing or empty: then it is an empty procedural macro crate.
    with open(f"{root}/kelvane_internal/Cargo.toml") as f:
        manifest = f.read()
    table = lambda name: rf"^\[{name}\]\n(.*?)(?=^\[|\Z)"
    found = re.search(table("dependencies"), manifest, re.M | re.S)
    dependencies = found.group(1) if found else ""
    with open(f"{base}/kelvane_internal/Cargo.toml", "w") as f:
        f.write(re.sub(table(r"(target\.[^\]\n]*\.)?dev-dependencies"), "", manifest,
                       flags=re.M | re.S))
    with open(f"{base}/deps_only/Cargo.toml", "w") as f:
        f.write('[package]\nname = "deps_only"\nversion = "0.0.0"\nedition = "2021"\n'
                f"publish = false\n\n[lib]\nproc-macro = true\n\n[dependencies]\n{dependencies}")
    with open(f"{base}/deps_only/src/lib.rs", "w") as f:
        f.write("")
    with open(f"{base}/Cargo.toml", "w") as f:
        f.write('[workspace]\nresolver = "2"\nmembers = ["deps_only", "kelvane_internal"]\n')
    shutil.copy(f"{root}/Cargo.lock", base)
    rounds = 1 if quick else 3
    times = {"kelvane_internal": [], "deps_only": []}
    for round_ in range(rounds):
        for package, samples in times.items():
            target = f"{base}/target-{package}-{round_}"
            samples.append(timed(["cargo", "build", "-q", "-p", package, "--target-dir", target],
                                 base))
            shutil.rmtree(target)
    best = {package: min(samples) for package, samples in times.items()}
    names = re.findall(r"^([A-Za-z0-9_-]+)\s*=", dependencies, re.M)
    figure("build.kelvane_internal_vs_deps", best["kelvane_internal"] / best["deps_only"], "-",
           f"{best['kelvane_internal']:.2f}s vs {best['deps_only']:.2f}s cold, best of {rounds};"
           f" dependencies: {', '.join(names) or 'none'}")


def user_build_cost(root, work, quick):
    """A cold `cargo build -j2` of a user crate with a few #[kelvane] items over the same crate
    without kelvane: one that derives serde, one that uses async-trait (syn 3 with `full`), and
    one with no other dependency, against its projections written by hand."""
    base = f"{work}/build_users"
    shutil.rmtree(base, ignore_errors=True)
    user_crates.write_build_users(base, root)
    shutil.copy(f"{root}/Cargo.lock", base)
    # Downloads stay out of the timings.
    run(["cargo", "fetch", "-q"], cwd=base)
    tree = run(["cargo", "tree", "-p", "serde_kelvane", "--prefix", "none"], cwd=base)
    syns = sorted(set(re.findall(r"^syn v\S+", tree, re.M)))
    duplicates = run(["cargo", "tree", "-d", "-p", "serde_kelvane", "--prefix", "none"], cwd=base)
    figure("build.serde_user_syn_versions", len(syns), "=1.00",
           f"{', '.join(syns)}; cargo tree -d lists {len(duplicates.splitlines())} lines")
    # What a crate that depends on kelvane alone builds: kelvane and its macro crate at best.
    tree = run(["cargo", "tree", "-e", "normal", "-p", "plain_kelvane", "--prefix", "none"],
               cwd=base)
    crates = sorted({line.split()[0] for line in tree.splitlines()[1:] if line.strip()})
    figure("build.plain_user_dependencies", len(crates), "=2.00", ", ".join(crates))
    rounds = 1 if quick else 3
    goals = {"serde": "<=1.10", "async_trait": "<=1.05", "plain": "<=5.00"}
    for kind, goal in goals.items():
        with_kelvane, without = user_crates.build_user_packages(kind)
        times = {with_kelvane: [], without: []}
        for round_ in range(rounds):
            for package, samples in times.items():
                target = f"{base}/target-{package}-{round_}"
                samples.append(timed(["cargo", "build", "-q", "-j2", "--offline", "-p", package,
                                      "--target-dir", target], base))
                shutil.rmtree(target)
        median = {package: statistics.median(samples) for package, samples in times.items()}
        figure(f"build.{kind}_user_vs_without", median[with_kelvane] / median[without], goal,
               f"{median[with_kelvane]:.2f}s vs {median[without]:.2f}s ({without}) cold with -j2,"
               f" median of {rounds}")


def main():
    group, root, work = sys.argv[1:4]
    quick = "--quick" in sys.argv[4:]
    os.makedirs(work, exist_ok=True)
    groups = {"runtime": [runtime], "expansion": [expansion], "compile": [compile_time],
              "build": [build_cost, user_build_cost]}
    for measure in groups[group]:
        measure(root, work, quick)


if __name__ == "__main__":
    main()
