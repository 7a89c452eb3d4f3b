#pragma once

#include <btBulletCollisionCommon.h>

#include "engine/Math/Quaternion.h"
#include "engine/Math/Vector3.h"

// Conversions between the engine's maths and the collision library's; inside engine/Physics
// only.
namespace Engine::BulletMath {

inline btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 FromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.x(), q.y(), q.z(), q.w());
}
inline btTransform Pose(const Vector3& position, const Quaternion& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

}  // namespace Engine::BulletMath
