#pragma once

#include <btBulletCollisionCommon.h>

// The collision library's own narrow phase on one pair of objects: the answer the engine's
// quicker contact decisions must never contradict.
struct LibraryContact {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};

    bool ReportsContact(btCollisionObject& a, btCollisionObject& b) {
        struct Any : btCollisionWorld::ContactResultCallback {
            bool hit = false;
            btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                hit = true;
                return 0;
            }
        } any;
        world.contactPairTest(&a, &b, any);
        return any.hit;
    }
};
