#!/usr/bin/env python3
"""Fails when the link graph of a configured build has a cycle, and names it.

    scripts/check_link_cycles.py <build folder>

The graph is CMake's own (--graphviz), written to a temporary folder: every
target and every link edge, public, private and interface alike.
"""
import re
import subprocess
import sys
import tempfile
from pathlib import Path

EDGE = re.compile(r'^\s*"(node\d+)" -> "(node\d+)"')
NODE = re.compile(r'^\s*"(node\d+)" \[ label = "([^"]*)"')


def link_graph(build):
    with tempfile.TemporaryDirectory() as folder:
        dot = Path(folder) / "targets.dot"
        subprocess.run(["cmake", f"--graphviz={dot}", str(build)], check=True, stdout=subprocess.DEVNULL)
        names, edges = {}, {}
        for line in dot.read_text().splitlines():
            if m := NODE.match(line):
                names[m[1]] = m[2]
            elif (m := EDGE.match(line)) and m[1] != m[2]:
                # The graph draws every program whose tests are discovered
                # after the build as linking itself; that says nothing of
                # the libraries' layers.
                edges.setdefault(m[1], set()).add(m[2])
    return {names[a]: sorted(names[b] for b in bs) for a, bs in edges.items()}


def find_cycle(graph):
    """One cycle as a list of target names (its first name repeated last), or None."""
    state = {}  # 1: on the current path, 2: done
    for start in sorted(graph):
        if start in state:
            continue
        path, stack = [start], [iter(graph.get(start, []))]
        state[start] = 1
        while stack:
            step = next(stack[-1], None)
            if step is None:
                state[path.pop()] = 2
                stack.pop()
            elif state.get(step) == 1:
                return path[path.index(step):] + [step]
            elif step not in state:
                state[step] = 1
                path.append(step)
                stack.append(iter(graph.get(step, [])))
    return None


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip())
    cycle = find_cycle(link_graph(Path(sys.argv[1])))
    if cycle:
        print("link cycle: " + " -> ".join(cycle))
        return 1
    print("link graph: no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
