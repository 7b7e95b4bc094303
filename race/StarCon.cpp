/*
 * Handles a star from its appearance to its pick-up. Start adds the visible star and prepares a
 * sleeping burst; OnTriggerEnter wakes the burst, reports the star and destroys it.
 */
#include "race/StarCon.h"

#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

void StarCon::Reflect(Reflector& /*r*/) {}

void StarCon::Start() {
    isDestroy = false;
    InstantiatePath("MapObject/Star/MapStar", transform());
    gameObject()->SetTag(std::string(OrnGameConfig::T_LevelStar));
    m_boomTemplate = Resources::Load<Template>("MapObject/Star/StarBoom");
    if (m_boomTemplate)
        if (GameObject* boom =
                Instantiate(m_boomTemplate, transform()->position(), Quaternion::identity, transform()->parent())) {
            boom->SetActive(false);
            m_boom = Ref<GameObject>(boom);
        }
}

void StarCon::OnTriggerEnter(Collider& other) {
    // Several contacts in one step reach here one after another; the flag keeps it to one.
    if (!other.gameObject()->CompareTag(OrnGameConfig::T_Role) || isDestroy)
        return;
    if (GameObject* boom = m_boom.Get()) {
        // The star may have moved since Start, so the burst is brought to where it is now.
        boom->transform()->SetPosition(transform()->position());
        boom->SetActive(true);
    } else if (m_boomTemplate) {
        Instantiate(m_boomTemplate, transform()->position(), Quaternion::identity, transform()->parent());
    }
    // Set before the event goes out, so a contact arriving during its handling cannot count the
    // star again.
    isDestroy = true;
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_EatStar);
    Destroy(gameObject());
}
