#pragma once

// Marks for ThreadSanitizer. Work passes between the thumbnail threads
// through Qt: posted events and joined threads, synchronised by Qt's own
// locks, which the sanitizer cannot see into. HandOverTo(object) in the
// thread that gives the object away (before posting it, or as the last
// thing a thread does) and HandOverFrom(object) in the thread that takes it
// (on receiving it, or after joining the thread) tell it so. Without the
// sanitizer they are nothing.

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *Address);
extern "C" void __tsan_release(void *Address);

inline void HandOverTo(const void *Object)
{
    __tsan_release(const_cast<void *>(Object));
}

inline void HandOverFrom(const void *Object)
{
    __tsan_acquire(const_cast<void *>(Object));
}
#else
inline void HandOverTo(const void *) {}
inline void HandOverFrom(const void *) {}
#endif
