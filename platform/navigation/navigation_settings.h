#pragma once

namespace platform {

// How the navigation mesh is built and how many agents and carving obstacles it serves. One set for the whole
// mesh: every agent walks the mesh made for AgentRadius and AgentHeight, whatever its own size.
struct NavigationSettings {
    int WalkableLayer = 13;      // solid static colliders on this layer are the ground; others are obstacles
    float CellSize = 0.3f;       // horizontal resolution of the voxel grid
    float CellHeight = 0.2f;
    float AgentRadius = 0.5f;    // how far the mesh keeps from walls
    float AgentHeight = 2.0f;    // the clearance a walkable cell needs
    float AgentMaxClimb = 0.4f;  // steps up to this are walked over
    float AgentMaxSlope = 45.0f; // degrees
    int TileSize = 48;           // cells per tile side; a carving obstacle rebuilds the tiles it touches
    int MaxAgents = 512;         // agents and moving obstacles in the crowd together
    int MaxCarvingObstacles = 128;
};

}  // namespace platform
