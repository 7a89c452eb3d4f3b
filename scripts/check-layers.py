#!/usr/bin/env python3
"""Checks that every library includes only the libraries beneath it.

The game and the engine are built as layered libraries (see the README). Outside the sanitizer
builds the linker refuses a lower library that uses a higher one; this check says the same of
the includes in every build, so the sanitizer build that the tests run catches it too.
Prints each include that runs the wrong way and exits 1 when there is any.
"""
import os
import re
import sys

# The library a source file belongs to, from its path: the first rule that matches.
LAYERS = [
    ("engine/Physics/", "engine_physics"),
    ("engine/Bluetooth/", "engine_bluetooth"),
    ("engine/Desktop/", "engine_desktop"),
    ("engine/Audio/AudioDecoder.", "engine_audio"),
    ("engine/", "engine"),
    ("Scripts/Core/", "game_data"),
    ("Scripts/Content/", "game_data"),
    ("Scripts/Online/", "game_data"),
    ("Scripts/Routes/", "game_sim"),
    ("Scripts/Riders/", "game_sim"),
    ("Scripts/World/", "game_sim"),
    ("Scripts/Presentation/", "game_sim"),
    ("Scripts/BracBluetooth/", "game_sim"),
    ("Scripts/Metrics/", "game_sim"),
    ("Scripts/UI/", "game_ui"),
    ("tools/webservice/", "webservice"),
]

# What each library links, itself included.
MAY_USE = {
    "engine": {"engine"},
    "engine_physics": {"engine", "engine_physics"},
    "engine_audio": {"engine", "engine_audio"},
    "engine_bluetooth": {"engine", "engine_bluetooth"},
    "engine_desktop": {"engine", "engine_physics", "engine_audio", "engine_desktop"},
    "game_data": {"engine", "game_data"},
    "game_sim": {"engine", "engine_physics", "engine_audio", "engine_bluetooth", "game_data",
                 "game_sim"},
    "game_ui": {"engine", "engine_physics", "engine_audio", "engine_bluetooth", "game_data",
                "game_sim", "game_ui"},
    "webservice": {"engine", "game_data", "webservice"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    for prefix, layer in LAYERS:
        if path.startswith(prefix):
            return layer
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    os.chdir(root)
    wrong = []
    for top in ("engine", "Scripts", "tools/webservice"):
        for folder, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                own = layer_of(path)
                with open(path, encoding="utf-8") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = layer_of(match.group(1))
                        if target is not None and target not in MAY_USE[own]:
                            wrong.append(f"{path}:{number}: {own} includes {target} "
                                         f"({match.group(1)})")
    for line in wrong:
        print(line)
    if wrong:
        print(f"{len(wrong)} include(s) run against the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
