/*
 * Formats a quad's four corners as one line of text and sends it to the developer log.
 */
#include "race/QuadVertex.h"

#include "platform/core/Debug.h"
#include "race/TrackText.h"

std::string QuadVertex::Info() const {
    return "0:" + TrackText::Vector(Vertex_0) + " 1:" + TrackText::Vector(Vertex_1) +
           " 2:" + TrackText::Vector(Vertex_2) + " 3:" + TrackText::Vector(Vertex_3);
}

void QuadVertex::ShowInfo() const {
    Debug::LogDeveloper(Info());
}
