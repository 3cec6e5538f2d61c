#include "rmq/task_map.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(TaskMap, CancelReachesTheRegisteredTokenAndKeepsTheEntry)
{
    TaskMap tasks;
    auto token = tasks.register_task("read-1");
    tasks.cancel("read-1");
    EXPECT_TRUE(token.is_cancelled());
    // Cancelling does not remove: the operation unregisters itself when it ends.
    EXPECT_TRUE(tasks.contains("read-1"));
    tasks.unregister_task("read-1");
    EXPECT_FALSE(tasks.contains("read-1"));
    // Once gone, a second cancel and a second unregister change nothing.
    tasks.cancel("read-1");
    tasks.unregister_task("read-1");
    EXPECT_EQ(tasks.size(), 0u);
}

TEST(TaskMap, AnUnknownIdChangesNothing)
{
    TaskMap tasks;
    auto token = tasks.register_task("read-1");
    // Ids compare byte for byte.
    for (auto const* other : { "never-registered", "READ-1", "read-1 ", "" })
        tasks.cancel(other);
    EXPECT_FALSE(token.is_cancelled());
    EXPECT_EQ(tasks.size(), 1u);
}

TEST(TaskMap, RegisteringAnIdAgainReplacesItsToken)
{
    TaskMap tasks;
    auto first = tasks.register_task("same");
    auto second = tasks.register_task("same");
    EXPECT_EQ(tasks.size(), 1u);
    tasks.cancel("same");
    EXPECT_FALSE(first.is_cancelled());
    EXPECT_TRUE(second.is_cancelled());
    // The first operation's unregister removes the shared entry.
    tasks.unregister_task("same");
    EXPECT_EQ(tasks.size(), 0u);
}

}
}
