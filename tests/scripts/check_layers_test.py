#!/usr/bin/env python3
"""scripts/check-layers passes on the tree as it is, and fails, naming the file and the line, on an include the
floors do not allow, made in a temporary copy of the sources."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "check-layers")
TREES = ("platform", "core", "game", "app", "bench", "tests", "fuzz", "web")


def put(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def run(root):
    done = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout + done.stderr


class CheckLayers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory(prefix="check-layers-")
        cls.copy = cls.temp.name
        for tree in TREES:
            if os.path.isdir(os.path.join(ROOT, tree)):
                shutil.copytree(os.path.join(ROOT, tree), os.path.join(cls.copy, tree))
        os.makedirs(os.path.join(cls.copy, "scripts"))
        shutil.copy(os.path.join(ROOT, "scripts", "layers.rules"), os.path.join(cls.copy, "scripts"))

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def write(self, relative, text):
        """Writes `text` into the copy and puts the file back (or takes it away) after the test."""
        path = os.path.join(self.copy, relative)
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                before = f.read()
            self.addCleanup(put, path, before)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            self.addCleanup(os.remove, path)
        put(path, text)

    def test_the_tree_keeps_to_its_floors(self):
        code, output = run(ROOT)
        self.assertEqual(code, 0, output)
        self.assertIn("keep to the floors", output)

    def test_an_include_the_floors_do_not_allow_is_named_with_its_file_and_line(self):
        # (file, its text, what the report must say)
        cases = [
            ("platform/scene/world.cpp", '#include "platform/scene/world.h"\n\n#include "platform/runtime/runtime.h"\n',
             'platform/scene/world.cpp:3: includes "platform/runtime/runtime.h": platform/scene may not include '
             "platform/runtime"),
            ("platform/base/log.cpp", '#include "platform/scene/scene.h"\n',
             "platform/base/log.cpp:1: includes \"platform/scene/scene.h\": platform/base may not include platform/scene"),
            ("platform/content/extra.cpp", '#include "platform/physics/physics.h"\n',
             "platform/content/extra.cpp:1: includes \"platform/physics/physics.h\": platform/content may not include "
             "platform/physics"),
            ("platform/animation/extra.cpp", '#include "platform/graphics/particle_system.h"\n',
             "platform/animation may not include platform/graphics"),
            ("platform/scene/extra.h", '#pragma once\n#include "../runtime/runtime.h"\n',
             'platform/scene/extra.h:2: includes "../runtime/runtime.h": platform/scene may not include platform/runtime'),
            ("platform/scene/extra.cpp", "#  include <platform/content/content_database.h>\n",
             "platform/scene may not include platform/content"),
            ("core/extra/extra.cpp", '#include "game/level/level_manager.h"\n', "core may not include game"),
            ("game/extra.cpp", '#include "app/automation.h"\n', "game may not include app"),
            ("platform/scene/bullet.cpp", "#include <btBulletDynamicsCommon.h>\n",
             "platform/scene/bullet.cpp:1: includes <btBulletDynamicsCommon.h>: the btBullet library belongs to "
             "platform/physics"),
            ("game/gl.cpp", "#include <GLES3/gl3.h>\n", "the GLES3/ library belongs to"),
            ("platform/newfolder/thing.cpp", "int x;\n", "platform/newfolder/thing.cpp: no rule"),
        ]
        for relative, text, expected in cases:
            with self.subTest(relative):
                self.write(relative, text)
                code, output = run(self.copy)
                self.doCleanups()
                self.assertEqual(code, 1, output)
                self.assertIn(expected, output)

    def test_what_the_floors_allow_passes(self):
        cases = [
            ("tests/extra_test.cpp", '#include "app/automation.h"\n#include <sqlite3.h>\n'),
            ("game/extra.cpp", '#include "platform/base/log.h"\n#include "core/debug/debug.h"\n'),
            ("platform/graphics/extra.cpp", '#include "platform/animation/simulation.h"\n#include "platform/base/time.h"\n'),
            ("platform/scene/extra.cpp", '#include "scene.h"\n#include <vector>\n#include "stb_like_local.h"\n'),
            ("platform/ui/extra.cpp", "#include <GLES3/gl3.h>\n"),
        ]
        for relative, text in cases:
            with self.subTest(relative):
                self.write(relative, text)
                code, output = run(self.copy)
                self.doCleanups()
                self.assertEqual(code, 0, output)

    def test_rules_that_go_round_in_a_circle_are_refused(self):
        with open(os.path.join(self.copy, "scripts", "layers.rules"), encoding="utf-8") as f:
            rules = f.read()
        self.write("scripts/layers.rules", rules.replace("platform/base:\n", "platform/base: platform/runtime\n"))
        code, output = run(self.copy)
        self.assertEqual(code, 1, output)
        self.assertIn("circle", output)
        self.assertIn("platform/base", output)


if __name__ == "__main__":
    unittest.main()
