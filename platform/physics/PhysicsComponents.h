#pragma once
// Registers the physics component types with the component registry, so templates can name
// them: Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, RaycastWheel.

void RegisterPhysicsComponents();
