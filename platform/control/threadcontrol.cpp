#include "control/threadcontrol.h"

#include <atomic>

namespace control {

namespace {
std::atomic<bool> g_posterFails { false };
std::atomic<int> g_livingPosters { 0 };
std::atomic<bool> g_eventFails { false };
} // namespace

void setThreadPosterCreationFails(bool fails)
{
    g_posterFails = fails;
}

bool threadPosterCreationFails()
{
    return g_posterFails;
}

int livingThreadPosters()
{
    return g_livingPosters;
}

void threadPosterCreated()
{
    ++g_livingPosters;
}

void threadPosterDestroyed()
{
    --g_livingPosters;
}

void setEventCreationFails(bool fails)
{
    g_eventFails = fails;
}

bool eventCreationFails()
{
    return g_eventFails;
}

} // namespace control
