#pragma once

// Steering of the task poster and the event model of the portable Windows layer.
namespace control {

// With creation switched off, KThreadTaskPoster::create() returns null.
void setThreadPosterCreationFails(bool fails);
bool threadPosterCreationFails();
// Task posters alive now (those made by create()).
int livingThreadPosters();
void threadPosterCreated();
void threadPosterDestroyed();

// With creation switched off, CreateEventA returns the invalid handle value.
void setEventCreationFails(bool fails);
bool eventCreationFails();

} // namespace control
