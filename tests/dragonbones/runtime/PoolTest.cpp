/*
 * Checks the object pool behind BaseObject through borrowing, returning, capping, clearing and
 * plain deletion. The fixture installs a hook that sorts each reported object into a returned or a
 * destroyed list, and the tests judge by those lists, the pool counts and the list of live
 * objects. Pools, limits and hook are static state shared by the whole process, so each test
 * starts and ends with empty pools and a limit of 3000.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/model/BoneData.h"
#include "dragonbones/runtime/model/SlotData.h"
#include "dragonbones/runtime/model/UserData.h"

namespace dragonBones {
namespace {

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Emptied before the hook is set, so leftovers of earlier tests do not land in destroyed.
        BaseObject::clearPool(0);
        BaseObject::setMaxCount(0, 3000);
        BaseObject::setObjectRecycleOrDestroyCallback([this](BaseObject* object, BaseObject::RecycleKind kind) {
            (kind == BaseObject::RecycleKind::Returned ? returned : destroyed).push_back(object);
        });
    }
    void TearDown() override {
        // The hook captures this, so it has to go before the fixture dies; removed first, it also
        // stays silent during the clearing.
        BaseObject::setObjectRecycleOrDestroyCallback(nullptr);
        BaseObject::clearPool(0);
        BaseObject::setMaxCount(0, 3000);
    }
    // Searches by address alone and never dereferences the pointer, so it may be asked about an
    // object that is already deleted.
    static bool isLive(const BaseObject* object) {
        const auto& live = BaseObject::getAllObjects();
        return std::find(live.begin(), live.end(), object) != live.end();
    }

    std::vector<BaseObject*> returned;
    std::vector<BaseObject*> destroyed;
};

TEST_F(PoolTest, TypeIndexesAreDistinctNonZeroAndStable) {
    const std::set<std::size_t> indexes = {UserData::getTypeIndex(), BoneData::getTypeIndex(),
                                           SlotData::getTypeIndex(), Bone::getTypeIndex()};
    // A set drops duplicates, so a size of 4 means that no two of the four classes share an index.
    // 0 must stay free because clearPool and setMaxCount take it to mean every class.
    EXPECT_EQ(indexes.size(), 4u);
    EXPECT_EQ(indexes.count(0), 0u);
    EXPECT_EQ(UserData::getTypeIndex(), BaseObject::typeIndexOf<UserData>());
    UserData* data = BaseObject::borrowObject<UserData>();
    EXPECT_EQ(data->getClassTypeIndex(), UserData::getTypeIndex());
    data->returnToPool();
}

TEST_F(PoolTest, AReturnedObjectIsClearedAndLentAgain) {
    UserData* data = BaseObject::borrowObject<UserData>();
    data->addInt(7);
    EXPECT_TRUE(isLive(data));
    data->returnToPool();
    EXPECT_TRUE(data->_isInPool);
    EXPECT_FALSE(isLive(data));
    EXPECT_EQ(returned, std::vector<BaseObject*>{data});
    UserData* again = BaseObject::borrowObject<UserData>();
    // SetUp emptied the pools, so the one object just returned is the one to be lent.
    EXPECT_EQ(again, data);
    EXPECT_FALSE(again->_isInPool);
    EXPECT_TRUE(again->ints.empty());
    EXPECT_TRUE(isLive(again));
    again->returnToPool();
}

TEST_F(PoolTest, ReturningTwiceIsRefused) {
    UserData* data = BaseObject::borrowObject<UserData>();
    data->returnToPool();
    // Were this accepted, the pool would hold the same pointer twice and could lend one object to
    // two borrowers.
    data->returnToPool();
    EXPECT_EQ(returned.size(), 1u);
    EXPECT_EQ(BaseObject::pooledCount(UserData::getTypeIndex()), 1u);
}

TEST_F(PoolTest, LoweringTheMaximumDropsTheSurplusAtOnce) {
    std::vector<UserData*> objects;
    for (int i = 0; i < 3; ++i) objects.push_back(BaseObject::borrowObject<UserData>());
    BoneData* other = BaseObject::borrowObject<BoneData>();
    for (UserData* object : objects) object->returnToPool();
    other->returnToPool();
    // Three UserData are pooled, so a limit of 1 destroys two of them. The limit belongs to one
    // class, and the pooled BoneData stays.
    BaseObject::setMaxCount(UserData::getTypeIndex(), 1);
    EXPECT_EQ(BaseObject::pooledCount(UserData::getTypeIndex()), 1u);
    EXPECT_EQ(BaseObject::pooledCount(BoneData::getTypeIndex()), 1u);
    EXPECT_EQ(destroyed.size(), 2u);
    // A full pool deletes what comes back.
    UserData* a = BaseObject::borrowObject<UserData>();
    // The pool held one object, so a empties it and b is a new one. On return a takes the single
    // place and b is deleted, which brings destroyed from 2 to 3.
    UserData* b = BaseObject::borrowObject<UserData>();
    a->returnToPool();
    b->returnToPool();
    EXPECT_EQ(BaseObject::pooledCount(UserData::getTypeIndex()), 1u);
    EXPECT_EQ(destroyed.size(), 3u);
    // Index 0 sets every class.
    BaseObject::setMaxCount(0, 0);
    EXPECT_EQ(BaseObject::pooledCount(UserData::getTypeIndex()), 0u);
    EXPECT_EQ(BaseObject::pooledCount(BoneData::getTypeIndex()), 0u);
}

TEST_F(PoolTest, ClearingEveryPoolDestroysWhatTheyHold) {
    BaseObject::borrowObject<UserData>()->returnToPool();
    BaseObject::borrowObject<BoneData>()->returnToPool();
    BaseObject::clearPool(0);
    EXPECT_EQ(BaseObject::pooledCount(UserData::getTypeIndex()), 0u);
    EXPECT_EQ(BaseObject::pooledCount(BoneData::getTypeIndex()), 0u);
    EXPECT_EQ(destroyed.size(), 2u);
}

TEST_F(PoolTest, TheHookSeesObjectsDeletedWithoutThePool) {
    UserData* data = BaseObject::borrowObject<UserData>();
    delete data;
    EXPECT_EQ(destroyed, std::vector<BaseObject*>{data});
    EXPECT_FALSE(isLive(data));
}

TEST_F(PoolTest, OwnedObjectsGoBackWithTheirOwner) {
    BoneData* bone = BaseObject::borrowObject<BoneData>();
    UserData* userData = BaseObject::borrowObject<UserData>();
    // Setting the field hands userData over to bone: only bone is returned below, and userData
    // must follow it.
    bone->userData = userData;
    bone->returnToPool();
    EXPECT_TRUE(userData->_isInPool);
    // Reading bone after its return works because the limit of 3000 left it in the pool rather
    // than deleted.
    EXPECT_EQ(bone->userData, nullptr);
}

}  // namespace
}  // namespace dragonBones
