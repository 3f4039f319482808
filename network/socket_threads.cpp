/*
 * Wraps POSIX threads and mutexes in calls that return true on success and, on failure, record a
 * library error code through setLastError. Threads start detached, so no caller joins them. A
 * Mutex goes through init, then lock and unlock, then destroy, all on its one handle.
 */
#include "network/socket_internal.h"

#include <pthread.h>

namespace sockets {

bool threadCreate(ThreadBody body, void* argument) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        setLastError(SOCK_ERR_OUT_OF_RESOURCES);
        return false;
    }
    // With the thread detached, its resources are released when body returns; the pthread_t is
    // never kept.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int result = pthread_create(&thread, &attributes, body, argument);
    // The attributes are freed on both paths, because pthread_create no longer needs them once it
    // has returned.
    pthread_attr_destroy(&attributes);
    if (result != 0) {
        setLastError(SOCK_ERR_OUT_OF_RESOURCES);
        return false;
    }
    return true;
}

bool mutexInit(Mutex& mutex) {
    // Null attributes give a default mutex.
    if (pthread_mutex_init(&mutex.handle, nullptr) != 0) {
        setLastError(SOCK_ERR_OUT_OF_RESOURCES);
        return false;
    }
    return true;
}

bool mutexLock(Mutex& mutex) {
    if (pthread_mutex_lock(&mutex.handle) != 0) {
        setLastError(SOCK_ERR_SYSTEM);
        return false;
    }
    return true;
}

bool mutexUnlock(Mutex& mutex) {
    if (pthread_mutex_unlock(&mutex.handle) != 0) {
        setLastError(SOCK_ERR_SYSTEM);
        return false;
    }
    return true;
}

bool mutexDestroy(Mutex& mutex) {
    if (pthread_mutex_destroy(&mutex.handle) != 0) {
        setLastError(SOCK_ERR_SYSTEM);
        return false;
    }
    return true;
}

}  // namespace sockets
