#!/usr/bin/env python3
"""Writes the humanoid clips (content/animators/clips/humanoid_*.json).

The clips are relative: each key is an offset from the part's rest pose, so they play on the primitive
humanoid of the scenes (see README.md) as long as its joints sit where REST says. Poses are written here as
joint angles; this script works out where the parts that hang from the torso (head, arms) go when the
torso leans, and samples every clip into keys that the runtime interpolates linearly.

Angles are degrees in the runtime's Euler order (z, then x, then y). A negative x turn swings a hanging arm
or leg forward (+z), a positive x turn leans the torso forward; a negative z turn lifts the left arm out
sideways, a positive z turn the right arm.

Run it from anywhere: python3 content/animators/humanoid_clips.py
"""

import json
import math
import os

# Joints of the rig, relative to the root (which stands at the feet, facing +z).
REST = {
    "Body": (0.0, 1.02, 0.0),   # the torso's centre
    "Head": (0.0, 1.58, 0.0),   # the neck
    "ArmL": (-0.33, 1.3, 0.0),  # shoulders
    "ArmR": (0.33, 1.3, 0.0),
    "LegL": (-0.13, 0.74, 0.0),  # hips
    "LegR": (0.13, 0.74, 0.0),
}
HIP = (0.0, 0.74, 0.0)  # the torso turns about this point
UPPER = ("Body", "Head", "ArmL", "ArmR")  # carried by the torso
KEYS_PER_SECOND = 30


def rot_x(a, v):
    c, s = math.cos(a), math.sin(a)
    return (v[0], c * v[1] - s * v[2], s * v[1] + c * v[2])


def rot_y(a, v):
    c, s = math.cos(a), math.sin(a)
    return (c * v[0] + s * v[2], v[1], -s * v[0] + c * v[2])


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


class Pose:
    """One instant: the whole body's tip about the feet, the torso's lean and twist, each joint's angles."""

    def __init__(self):
        self.offset = (0.0, 0.0, 0.0)  # of the whole body (bob, sway, jump, drop)
        self.tip = 0.0     # degrees about x through the feet: the whole body falls over
        self.lean = 0.0    # degrees about x through the hips
        self.twist = 0.0   # degrees about y through the hips
        self.joints = {name: (0.0, 0.0) for name in REST if name != "Body"}  # (x, z) per joint

    def part(self, name):
        """The part's (position offset, Euler rotation) from its rest pose."""
        if self.twist and self.tip:
            raise ValueError("a tipped body does not twist: the angles would not add up")
        p = REST[name]
        x, z = self.joints.get(name, (0.0, 0.0))
        if name in UPPER:
            local = sub(p, HIP)
            moved = rot_y(math.radians(self.twist), rot_x(math.radians(self.lean), local))
            p2 = add(HIP, moved)
            euler = (self.lean + x, self.twist, z)
        else:
            p2 = p
            euler = (x, 0.0, z)
        # Rx(tip) in front of Ry(0) Rx(a) Rz(b) is Rx(tip + a) Rz(b), so tipping adds to x.
        p2 = rot_x(math.radians(self.tip), p2)
        euler = (euler[0] + self.tip, euler[1], euler[2])
        return add(sub(p2, p), self.offset), euler


def wave(t, period, phase=0.0):
    return math.sin(2.0 * math.pi * (t / period + phase))


def ease(a):
    a = min(max(a, 0.0), 1.0)
    return a * a * (3.0 - 2.0 * a)


def blend_keys(t, keys):
    """Piecewise smooth between (time, value) keys."""
    if t <= keys[0][0]:
        return keys[0][1]
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        if t <= t1:
            return v0 + (v1 - v0) * ease((t - t0) / (t1 - t0))
    return keys[-1][1]


# --- The clips ----------------------------------------------------------------------------------------------

def idle(t):
    p = Pose()
    period = 2.0
    p.offset = (0.0, 0.015 * wave(t, period), 0.0)
    p.lean = 2.0 * wave(t, period)
    p.joints["ArmL"] = (2.0 * wave(t, period), -6.0 - 3.0 * wave(t, period))
    p.joints["ArmR"] = (2.0 * wave(t, period), 6.0 + 3.0 * wave(t, period))
    p.joints["Head"] = (-2.0 * wave(t, period), 4.0 * wave(t, period, 0.25))
    return p


def run_legs(p, t, period, swing):
    s = wave(t, period)
    p.joints["LegL"] = (-swing * s, 0.0)
    p.joints["LegR"] = (swing * s, 0.0)
    # Two bounces a stride, highest when the legs pass each other.
    p.offset = (0.0, 0.07 * abs(math.cos(2.0 * math.pi * t / period)), 0.0)


def run(t):
    p = Pose()
    period = 0.6
    run_legs(p, t, period, 45.0)
    s = wave(t, period)
    p.lean = 14.0
    p.joints["ArmL"] = (55.0 * s, -8.0)
    p.joints["ArmR"] = (-55.0 * s, 8.0)
    p.joints["Head"] = (-10.0, 0.0)
    return p


def push(t):
    p = Pose()
    period = 0.6
    run_legs(p, t, period, 38.0)
    s = wave(t, period)
    p.lean = 26.0
    # Both hands held out in front, on the ball, giving a little with each stride.
    p.joints["ArmL"] = (-85.0 - 6.0 * s, -12.0)
    p.joints["ArmR"] = (-85.0 + 6.0 * s, 12.0)
    p.joints["Head"] = (-20.0, 0.0)
    return p


def throw(t):
    # Wind-up until 0.35 s, the arm over the top and down the front until 0.55 s (an enemy lets go 0.45 s
    # after its trigger, mid-swing), then the follow-through.
    p = Pose()
    p.lean = blend_keys(t, [(0.0, 0.0), (0.35, -12.0), (0.55, 22.0), (0.8, 0.0)])
    p.twist = blend_keys(t, [(0.0, 0.0), (0.35, -30.0), (0.55, 20.0), (0.8, 0.0)])
    # Up and back over the shoulder (x 160), over the top and down the front (x 300), hanging again (360).
    p.joints["ArmR"] = (blend_keys(t, [(0.0, 0.0), (0.35, 160.0), (0.55, 300.0), (0.8, 360.0)]), 10.0)
    p.joints["ArmL"] = (blend_keys(t, [(0.0, 0.0), (0.35, -60.0), (0.55, 30.0), (0.8, 0.0)]), -15.0)
    p.joints["LegL"] = (blend_keys(t, [(0.0, 0.0), (0.35, -25.0), (0.55, -10.0), (0.8, 0.0)]), 0.0)
    p.joints["LegR"] = (blend_keys(t, [(0.0, 0.0), (0.35, 15.0), (0.55, 25.0), (0.8, 0.0)]), 0.0)
    return p


def fall(t):
    # Knocked over backwards: the body tips onto its back, arms and legs thrown up, one bounce.
    p = Pose()
    p.tip = blend_keys(t, [(0.0, 0.0), (0.35, -84.0), (0.45, -76.0), (0.55, -84.0)])
    p.offset = (0.0, blend_keys(t, [(0.0, 0.0), (0.35, 0.1), (0.55, 0.12)]), 0.0)
    flail = 20.0 * math.sin(2.0 * math.pi * t / 0.4) * (1.0 - ease(t / 1.0))
    p.joints["ArmL"] = (blend_keys(t, [(0.0, 0.0), (0.35, -150.0)]) + flail, -35.0)
    p.joints["ArmR"] = (blend_keys(t, [(0.0, 0.0), (0.35, -150.0)]) - flail, 35.0)
    p.joints["LegL"] = (blend_keys(t, [(0.0, 0.0), (0.35, -45.0), (0.6, -20.0)]), -10.0)
    p.joints["LegR"] = (blend_keys(t, [(0.0, 0.0), (0.35, -55.0), (0.6, -25.0)]), 10.0)
    p.joints["Head"] = (blend_keys(t, [(0.0, 0.0), (0.35, 25.0), (0.6, 10.0)]), 0.0)
    return p


def death(t):
    # Falls flat on its face with arms thrown out, bounces once and lies still.
    p = Pose()
    p.tip = blend_keys(t, [(0.0, 0.0), (0.2, 12.0), (0.6, 86.0), (0.7, 78.0), (0.8, 86.0)])
    p.offset = (0.0, blend_keys(t, [(0.0, 0.0), (0.6, 0.12)]), 0.0)
    p.joints["ArmL"] = (blend_keys(t, [(0.0, 0.0), (0.6, -150.0)]), blend_keys(t, [(0.0, 0.0), (0.6, -40.0)]))
    p.joints["ArmR"] = (blend_keys(t, [(0.0, 0.0), (0.6, -150.0)]), blend_keys(t, [(0.0, 0.0), (0.6, 40.0)]))
    p.joints["LegL"] = (0.0, blend_keys(t, [(0.0, 0.0), (0.6, -12.0)]))
    p.joints["LegR"] = (0.0, blend_keys(t, [(0.0, 0.0), (0.6, 12.0)]))
    p.joints["Head"] = (blend_keys(t, [(0.0, 0.0), (0.6, -30.0)]), 0.0)
    return p


def dance_arms_up(t):
    # Both arms up over the head, swaying side to side; hips sway the other way; a bounce on every beat.
    p = Pose()
    period = 1.0
    s = wave(t, period)
    p.offset = (0.1 * s, 0.06 * abs(math.sin(2.0 * math.pi * t / period)), 0.0)
    p.twist = 12.0 * s
    p.joints["ArmL"] = (0.0, -160.0 + 25.0 * s)
    p.joints["ArmR"] = (0.0, 160.0 + 25.0 * s)
    p.joints["Head"] = (0.0, -12.0 * s)
    p.joints["LegL"] = (0.0, -6.0 - 4.0 * s)
    p.joints["LegR"] = (0.0, 6.0 - 4.0 * s)
    return p


def dance_jumping_jacks(t):
    # Jumping jacks: arms sweep from the sides to overhead while the legs spread, in the air at the top.
    p = Pose()
    period = 0.8
    open_ = 0.5 - 0.5 * math.cos(2.0 * math.pi * t / period)
    p.offset = (0.0, 0.3 * math.sin(math.pi * open_), 0.0)
    p.joints["ArmL"] = (0.0, -5.0 - 165.0 * open_)
    p.joints["ArmR"] = (0.0, 5.0 + 165.0 * open_)
    p.joints["LegL"] = (0.0, -22.0 * open_)
    p.joints["LegR"] = (0.0, 22.0 * open_)
    p.joints["Head"] = (-8.0 * open_, 0.0)
    return p


def dance_disco(t):
    # The disco point: the right arm stabs up across the body and down, the left hand on the hip, the torso
    # twisting with it and the feet stepping.
    p = Pose()
    period = 1.2
    s = wave(t, period)
    up = 0.5 + 0.5 * s
    p.offset = (0.0, 0.05 * abs(math.sin(2.0 * math.pi * t / period)), 0.0)
    p.twist = -25.0 * s
    p.lean = 6.0
    p.joints["ArmR"] = (-40.0 - 120.0 * up, 20.0 + 40.0 * up)
    p.joints["ArmL"] = (25.0, -45.0)
    p.joints["LegL"] = (-20.0 * max(s, 0.0), -5.0)
    p.joints["LegR"] = (20.0 * min(s, 0.0), 5.0)
    p.joints["Head"] = (-10.0 * up, 8.0 * s)
    return p


CLIPS = {
    "humanoid_idle": (idle, 2.0),
    "humanoid_run": (run, 0.6),
    "humanoid_push": (push, 0.6),
    "humanoid_throw": (throw, 0.8),
    "humanoid_fall": (fall, 1.0),
    "humanoid_death": (death, 1.2),
    "humanoid_dance1": (dance_arms_up, 1.0),
    "humanoid_dance2": (dance_jumping_jacks, 0.8),
    "humanoid_dance3": (dance_disco, 1.2),
}


def number(v):
    v = round(v, 4)
    return 0.0 if v == 0 else v


def sample(fn, length):
    count = max(2, int(round(length * KEYS_PER_SECOND)) + 1)
    times = [length * i / (count - 1) for i in range(count)]
    tracks = []
    for name in REST:
        positions, rotations = [], []
        for t in times:
            offset, euler = fn(t).part(name)
            positions.append([number(t), [number(c) for c in offset]])
            rotations.append([number(t), [number(c) for c in euler]])
        track = {"path": name}
        # A part that never moves (or never turns) is left out, so the clip keeps it at rest.
        if any(any(c != 0 for c in k[1]) for k in positions):
            track["position"] = positions
        if any(any(c != 0 for c in k[1]) for k in rotations):
            track["rotation"] = rotations
        if len(track) > 1:
            tracks.append(track)
    return tracks


def write(folder, name, length, tracks):
    lines = ["// Made by content/animators/humanoid_clips.py; edit the script, not this file.", "{"]
    lines.append('  "length": %s,' % number(length))
    lines.append('  "relative": true,')
    lines.append('  "tracks": [')
    for i, track in enumerate(tracks):
        lines.append('    {"path": "%s",' % track["path"])
        keys = [k for k in ("position", "rotation") if k in track]
        for j, key in enumerate(keys):
            body = ", ".join(json.dumps(k) for k in track[key])
            lines.append('     "%s": [%s]%s' % (key, body, "," if j + 1 < len(keys) else ""))
        lines.append("    }" + ("," if i + 1 < len(tracks) else ""))
    lines.append("  ]")
    lines.append("}")
    with open(os.path.join(folder, name + ".json"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "clips")
    os.makedirs(folder, exist_ok=True)
    for name, (fn, length) in CLIPS.items():
        write(folder, name, length, sample(fn, length))


if __name__ == "__main__":
    main()
