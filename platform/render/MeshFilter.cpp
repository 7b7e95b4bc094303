/*
 * Registers the mesh with the reflector under the name "mesh".
 */
#include "platform/render/MeshFilter.h"

#include "platform/core/Reflector.h"

void MeshFilter::Reflect(Reflector& r) {
    r.Field("mesh", &MeshFilter::mesh);
}
