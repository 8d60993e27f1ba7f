/*
 * Describes the content-test types to the platform's registry by name. Each Reflect lists its
 * type's fields as pairs of a text name and a member pointer, and RegisterContentTestTypes hands
 * the enum and the four reflected types to the platform under the names that content uses.
 */
#include "tests/platform/content/content_types.h"

namespace content_test {

void EnemyKind::Reflect(platform::TypeBuilder<EnemyKind>& t)
{
    t.Field("Speed", &EnemyKind::Speed).Field("Next", &EnemyKind::Next);
}

void Wave::Reflect(platform::TypeBuilder<Wave>& t) { t.Field("Count", &Wave::Count).Field("Kind", &Wave::Kind); }

void Probe::Reflect(platform::TypeBuilder<Probe>& t)
{
    // A rule applies to the field named just before it, so Range bounds Number and leaves Amount
    // free. The counters hits and lastArgument are not listed here.
    t.Field("Flag", &Probe::Flag)
        .Field("Number", &Probe::Number)
        .Range(-10000, 10000)
        .Field("Amount", &Probe::Amount)
        .Field("Label", &Probe::Label)
        .Field("Offset", &Probe::Offset)
        .Field("Tint", &Probe::Tint)
        .Field("Behaviour", &Probe::Behaviour)
        .Field("Waves", &Probe::Waves)
        .Field("Growth", &Probe::Growth)
        .Field("Mask", &Probe::Mask)
        .Field("Target", &Probe::Target)
        .Field("Partner", &Probe::Partner)
        .Field("Spawn", &Probe::Spawn)
        .Field("Kind", &Probe::Kind)
        .Field("OnHit", &Probe::OnHit)
        .Method("Hit", &Probe::Hit)
        .Method("HitWith", &Probe::HitWith);
}

void Catalogue::Reflect(platform::TypeBuilder<Catalogue>& t)
{
    // Kinds carries two separate rules: Required concerns the list, NoNullEntries the pointers in
    // it.
    t.Field("Kinds", &Catalogue::Kinds)
        .Required()
        .NoNullEntries()
        .Field("Scene", &Catalogue::Scene)
        .SceneIndex()
        .Field("Price", &Catalogue::Price)
        .Range(0, 1000)
        .Field("Hero", &Catalogue::Hero)
        .WithComponent("Probe");
}

void RegisterContentTestTypes()
{
    platform::RegisterEnum<Mode>("Mode", {{"Idle", Mode::Idle}, {"Chase", Mode::Chase}, {"Flee", Mode::Flee}});
    platform::RegisterRecord<EnemyKind>("EnemyKind");
    platform::RegisterStruct<Wave>("Wave");
    platform::RegisterComponent<Probe>("Probe");
    platform::RegisterRecord<Catalogue>("Catalogue");
}

}  // namespace content_test
