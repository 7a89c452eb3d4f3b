#!/usr/bin/env python3
"""Writes the High Ridge test map's editor scene and its route records.

The map is a long, nearly flat valley road folded into five rows joined by hairpins, and a
climb that forks off it at the end of the third row and rises at a steady grade to a summit.
The scene holds the roads, junctions, route mapper, camera, weather and podium point; run
`mapbake content HighRidge` afterwards for the point graph and terrain tiles.

The route records carry the roads' control points in riding order, which is what route
finding on the baked point graph gives between the route's ends (and the road's last point).
Their length, elevation and waypoints are measured on the route's spline by the game's own
spline code and kept when the script runs again; `tests/routes/HighRidgeRouteTest` checks
them against the spline.

    scripts/highridge-map.py CONTENT_FOLDER
"""

import json
import math
import sys
from pathlib import Path

STEP = 20.0  # control point spacing on the straights
ROW_LENGTH = 880.0
ROW_GAP = 120.0  # hairpin diameter
HAIRPIN_SEGMENTS = 9
LEAD_IN = 160.0  # road behind the start line, for the riders' lead-in
START = (338.0, 128.0)
LAST_ROW_LENGTH = 740.0
CLIMB_GRADE = 0.08
CLIMB_EASE = 30.0
CLIMB_TURN_RADIUS = 60.0
CLIMB_FORK = 14.0  # the junction spline's reach
CLIMB_FORK_DEGREES = 35.0
FLAT_WIDTH = 6.0
CLIMB_WIDTH = 5.0


def flat_height(d):
    # A gentle swell: at most 0.63 % either way.
    return round(1.5 * math.sin(2.0 * math.pi * d / 1500.0), 3)


class Path2:
    """A centre line walked in (x, z), with the distance along it."""

    def __init__(self, x, z, heading):
        self.points = [(x, z, 0.0)]
        self.heading = heading  # radians, 0 = +x, pi/2 = +z

    def straight(self, length):
        x, z, d = self.points[-1]
        n = max(1, round(length / STEP))
        for i in range(1, n + 1):
            s = length * i / n
            self.points.append((x + s * math.cos(self.heading), z + s * math.sin(self.heading),
                                d + s))

    def arc(self, radius, angle, segments):
        # angle > 0 turns towards +z.
        x, z, d = self.points[-1]
        side = 1.0 if angle > 0 else -1.0
        cx = x - side * radius * math.sin(self.heading)
        cz = z + side * radius * math.cos(self.heading)
        start = math.atan2(z - cz, x - cx)
        for i in range(1, segments + 1):
            a = start + angle * i / segments
            self.points.append((cx + radius * math.cos(a), cz + radius * math.sin(a),
                                d + radius * abs(angle) * i / segments))
        self.heading += angle


def flat_road():
    road = Path2(START[0] - LEAD_IN, START[1], 0.0)
    road.straight(LEAD_IN)
    start_index = len(road.points) - 1
    rows = [ROW_LENGTH, ROW_LENGTH, ROW_LENGTH, ROW_LENGTH, LAST_ROW_LENGTH]
    junction_index = None
    for row, length in enumerate(rows):
        road.straight(length)
        if row == 2:
            junction_index = len(road.points) - 1
        if row + 1 < len(rows):
            # Even rows run towards +x and turn left (+z); odd rows run back and turn right.
            turn = math.pi if row % 2 == 0 else -math.pi
            road.arc(ROW_GAP / 2, turn, HAIRPIN_SEGMENTS)
    points = [(round(x, 3), flat_height(d), round(z, 3)) for x, z, d in road.points]
    return points, start_index, junction_index


def climb_road(junction):
    # The climb forks off to the right, away from the valley road's hairpin, and keeps the
    # junction's height for its first point so the two roads part before it starts to rise.
    jx, jy, jz = junction
    fork = math.radians(-CLIMB_FORK_DEGREES)
    climb = Path2(jx + CLIMB_FORK * math.cos(fork), jz + CLIMB_FORK * math.sin(fork), fork)
    climb.arc(CLIMB_TURN_RADIUS, -fork, 2)
    climb.straight(250.0)
    climb.arc(CLIMB_TURN_RADIUS, math.pi / 2, 5)
    climb.straight(150.0)
    climb.arc(CLIMB_TURN_RADIUS, -math.pi / 2, 5)
    climb.straight(260.0)
    total = climb.points[-1][2]
    return [(round(x, 3), round(jy + climb_rise(d, total), 3), round(z, 3))
            for x, z, d in climb.points]


def climb_rise(d, total):
    # The grade eases in from the junction and out to the summit over CLIMB_EASE, so the
    # ground's grid follows the road without a kink at either end.
    e, g = CLIMB_EASE, CLIMB_GRADE
    if d <= e:
        return g * d * d / (2 * e)
    if d <= total - e:
        return g * e / 2 + g * (d - e)
    t = d - (total - e)
    return g * e / 2 + g * (total - 2 * e) + g * (t - t * t / (2 * e))


def road_spline(name, points, width):
    return {
        "name": name,
        "tag": "BaseRoute",
        "components": [
            {"type": "RoadRibbonMesh", "fields": {"width": width}},
            {"type": "GameSpline", "fields": {"interpolation": 2, "points": points,
                                              "roadWidths": [width] * len(points)}},
        ],
    }


def road_piece(name, points, width):
    return {
        "name": name,
        "components": [
            {"type": "Road", "fields": {"centerLine": points}},
            {"type": "RoadPiece", "fields": {"width": width}},
        ],
    }


def junction(name, position, turn, join_spline, join_index, break_index, spline_points, label,
             image):
    # The junction spline's object cancels its parent's offset, so its points are world points.
    return {
        "name": name,
        "tag": "JunctionArrow",
        "position": position,
        "components": [{
            "type": "JunctionOption",
            "fields": {
                "turnDirection": turn, "normal": 1.0, "joinNormal": 1.0,
                "breakSpline": {"ref": "RouteSplines/ValleyRoad"}, "breakIndex": break_index,
                "joinSpline": {"ref": "RouteSplines/" + join_spline}, "joinIndex": join_index,
                "junctionSpline": {"ref": "Junctions/" + name + "/JunctionSpline"},
                "routeName": label, "routeImage": image,
            },
        }],
        "children": [{
            "name": "JunctionSpline",
            "position": [-c for c in position],
            "components": [{"type": "GameSpline",
                            "fields": {"interpolation": 3, "points": spline_points}}],
        }],
    }


def scene(flat, start, junction_index, climb):
    j = list(flat[junction_index])
    after = list(flat[junction_index + 1])
    first_climb = list(climb[0])
    half = math.radians(-CLIMB_FORK_DEGREES / 2)
    mid = [round(j[0] + CLIMB_FORK / 2 * math.cos(half), 3), j[1],
           round(j[2] + CLIMB_FORK / 2 * math.sin(half), 3)]
    sx, sy, sz = flat[start]
    return {"objects": [
        {"name": "RouteSplines", "children": [
            road_spline("ValleyRoad", [list(p) for p in flat], FLAT_WIDTH),
            road_spline("RidgeClimb", [list(p) for p in climb], CLIMB_WIDTH)]},
        {"name": "Road Network", "components": [{"type": "RoadNetwork"}], "children": [
            road_piece("ValleyRoad", [list(p) for p in flat], FLAT_WIDTH),
            road_piece("RidgeClimb", [list(p) for p in climb], CLIMB_WIDTH)]},
        {"name": "Route Mapper",
         "components": [{"type": "RouteMapper", "fields": {"maxPointDistance": 25.0}}]},
        {"name": "Junctions", "children": [
            junction("ToRidgeClimb", [j[0] + 2.0, j[1], j[2] - 2.0], 2, "RidgeClimb", 0,
                     junction_index, [j, mid, first_climb], "Ridge Climb", "Arrow_Right"),
            junction("StayInValley", [j[0] + 2.0, j[1], j[2] + 2.0], 1, "ValleyRoad",
                     junction_index + 1, junction_index, [j, after], "Valley Road",
                     "Arrow_Left")]},
        {"name": "Master Camera", "tag": "MainCamera", "position": [sx - 10, sy + 9, sz - 6],
         "rotation": [8, 73, 0],
         "components": [{"type": "Camera",
                         "fields": {"fieldOfView": 60, "farClipPlane": 2000}},
                        {"type": "PostProcessVolume",
                         "fields": {"motionBlur": True, "shutterAngle": 180}},
                        {"type": "MasterCamera"}]},
        {"name": "Weather",
         "components": [{"type": "RenderSettings"}, {"type": "SharedTimeAndWeather"},
                        {"type": "SkyController"}, {"type": "GlobalWeatherController"}],
         "children": [{"name": "Sun", "components": [{"type": "Light", "fields": {"type": 1}}]}]},
        {"template": "PodiumOfficial", "name": "PodiumOfficial",
         # On the flat ground beside the road, at the road's height.
         "position": [sx - 8, sy, sz + 10], "rotation": [0, 200, 0]},
    ]}


def route(file, name, points):
    # The measured figures of an existing record are kept.
    old = json.loads(file.read_text()) if file.exists() else {}
    record = {
        "name": name, "mapId": "HighRidge", "length": old.get("length", 0.0),
        "elevation": old.get("elevation", 0.0), "circuit": False, "readOnly": True,
        "waypoints": old.get("waypoints", []),
        "vectorPath": [{"x": x, "y": y, "z": z} for x, y, z in points],
    }
    file.write_text(json.dumps(record, indent=1) + "\n")


def main():
    content = Path(sys.argv[1] if len(sys.argv) > 1 else "content")
    flat, start, junction_index = flat_road()
    climb = climb_road(flat[junction_index])
    text = json.dumps(scene(flat, start, junction_index, climb), indent=1)
    (content / "scenes" / "HighRidge.json").write_text(text + "\n")
    routes = content / "records" / "routes"
    route(routes / "HighRidge-Flat.json", "High Ridge Valley", flat[start:])
    route(routes / "HighRidge-Summit.json", "High Ridge Summit",
          flat[start:junction_index + 1] + climb)


if __name__ == "__main__":
    main()
