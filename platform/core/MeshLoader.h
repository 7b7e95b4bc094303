#pragma once
// Meshes described in JSON ("*.mesh.json" under assets/), built from simple parts with a
// colour each, for content that needs no modelling tool: car bodies, wheels, stars, gates.
//
//   {"parts": [
//     {"box": [2, 0.6, 4], "center": [0, 0.5, 0], "color": "#d23c2a"},
//     {"cylinder": {"radius": 0.4, "length": 0.3, "segments": 16}, "axis": "x", "color": "#222222"},
//     {"star": {"points": 5, "outer": 0.6, "inner": 0.28, "depth": 0.2}, "color": "#ffd23a"},
//     {"polygon": [[0, 0], [1, 3], [2, 0]], "center": [-20, 0, 40], "color": "#2f5d2a"},
//     {"grid": {"size": [20, 40], "cells": [2, 1], "heights": [0, -1, 0, 0, -1, 0]}, "color": "#3f7a35"},
//     {"prism": {"profile": [[-1, 0], [1, 0], [0.6, 0.5], [-0.8, 0.5]], "width": 1.6, "bevel": 0.06}},
//     {"sphere": {"radius": 0.16, "segments": 10, "rings": 6}, "center": [0, 0.9, 0]}
//   ],
//    "uv2": [[0.1, 0.2], ...]}
// A cylinder may taper: "radiusTop" is its radius at +length/2 (0 makes a cone). "uv2", written
// by the light baker, gives every vertex its lightmap coordinates.
// Every face is wound clockwise seen from outside, with flat normals on flat faces. A polygon is
// one flat convex face toward +x (points as [z, y]), for background silhouettes. A grid is a
// height field over x and z facing up (heights along x first, optional "colors" per point). A
// prism is a convex side profile (points as [z, y]) extruded along x by "width", its edges round
// both side faces chamfered by "bevel"; a sphere is a faceted ball ("radius" a number or [x, y, z]).

#include <memory>
#include <string>
#include <string_view>

class Mesh;

class MeshLoader {
public:
    MeshLoader() = delete;
    static void RegisterLoader();
    // Builds a mesh from the JSON text; null and a content error naming file on bad input.
    static std::shared_ptr<Mesh> FromJson(std::string_view text, const std::string& file);
};
