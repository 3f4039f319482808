/*
 * Keeps numbered groups of socket handles and polls them for readability. Each group is a list of
 * handles kept in the order they were added, guarded by its own mutex that is separate from the
 * socket table. A poll copies the list, resolves each handle, flushes queued frames, and counts
 * bytes already buffered as ready before asking the kernel. Handles that have closed stay in a
 * group until they are deleted, and a poll simply skips them.
 */
#include "network/socket_internal.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <poll.h>

namespace sockets {

namespace {

std::mutex groupsMutex;
// Group numbers count up from 0 and are never reused, just like socket handles.
int32_t nextGroup = 0;
std::map<int32_t, std::vector<int32_t>> groups;

// The members of a group, or null with the error set. Call with groupsMutex
// held.
std::vector<int32_t>* findGroup(int32_t group) {
    auto found = groups.find(group);
    if (found == groups.end()) {
        setLastError(SOCK_ERR_INVALID_ARGUMENT);
        return nullptr;
    }
    return &found->second;
}

}  // namespace

int32_t groupCreate() {
    std::lock_guard<std::mutex> guard(groupsMutex);
    if (nextGroup == INT32_MAX) {
        setLastError(SOCK_ERR_OUT_OF_RESOURCES);
        return -1;
    }
    int32_t group = nextGroup++;
    // Using operator[] inserts an empty member list under the new number.
    groups[group];
    return group;
}

bool groupDestroy(int32_t group) {
    std::lock_guard<std::mutex> guard(groupsMutex);
    if (groups.erase(group) == 0) {
        setLastError(SOCK_ERR_INVALID_ARGUMENT);
        return false;
    }
    return true;
}

bool groupAddSocket(int32_t group, int32_t socket) {
    // The socket's existence is checked before groupsMutex is taken, so the two locks are never
    // held at the same time.
    if (!findSocket(socket)) return false;
    std::lock_guard<std::mutex> guard(groupsMutex);
    std::vector<int32_t>* members = findGroup(group);
    if (members == nullptr) return false;
    // Adding a handle that is already a member succeeds without adding it a second time.
    if (std::find(members->begin(), members->end(), socket) == members->end()) members->push_back(socket);
    return true;
}

bool groupDeleteSocket(int32_t group, int32_t socket) {
    std::lock_guard<std::mutex> guard(groupsMutex);
    std::vector<int32_t>* members = findGroup(group);
    if (members == nullptr) return false;
    auto at = std::find(members->begin(), members->end(), socket);
    if (at == members->end()) {
        setLastError(SOCK_ERR_INVALID_SOCKET);
        return false;
    }
    members->erase(at);
    return true;
}

int32_t groupPoll(int32_t group, int32_t status, int32_t* out, int32_t max, int32_t timeoutMs) {
    if (status != STATUS_READ) {
        setLastError(SOCK_ERR_UNSUPPORTED);
        return -1;
    }
    if (out == nullptr || max < 0) {
        setLastError(SOCK_ERR_INVALID_ARGUMENT);
        return -1;
    }
    std::vector<int32_t> members;
    {
        std::lock_guard<std::mutex> guard(groupsMutex);
        std::vector<int32_t>* found = findGroup(group);
        if (found == nullptr) return -1;
        // The list is copied so that polling, which may wait, does not hold groupsMutex.
        members = *found;
    }

    // Closed members are skipped; a frame already received counts as ready
    // even when the descriptor itself has nothing new.
    std::vector<SocketRef> open;
    std::vector<bool> readyNow;
    std::vector<pollfd> fds;
    std::vector<int32_t> handles;
    open.reserve(members.size());
    readyNow.reserve(members.size());
    fds.reserve(members.size());
    handles.reserve(members.size());
    bool anyReadyNow = false;
    for (int32_t handle : members) {
        SocketRef socket = findSocket(handle);
        if (!socket) continue;
        // Frames still queued get a chance to go out first, so a peer that is waiting for them can
        // reply.
        flushPending(*socket);
        bool ready = readReadyWithoutWaiting(*socket);
        anyReadyNow = anyReadyNow || ready;
        readyNow.push_back(ready);
        fds.push_back(pollfd{socket->fd, POLLIN, 0});
        handles.push_back(handle);
        // Holding the records keeps their descriptors open while poll uses them, even if another
        // thread closes a handle.
        open.push_back(std::move(socket));
    }
    if (fds.empty()) return 0;
    int result;
    do {
        // If some member already has buffered data, poll only samples the others without waiting.
        // Otherwise it waits for the caller's time-out.
        result = ::poll(fds.data(), fds.size(), anyReadyNow ? 0 : timeoutMs);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        setLastError(errorFromErrno(errno));
        return -1;
    }
    int32_t count = 0;
    for (size_t i = 0; i < fds.size() && count < max; ++i) {
        // POLLHUP and POLLERR also count as ready, so the next read can report the end or the
        // failure. For example, with members [3, 5, 7], 5 holding a buffered frame, 7 showing
        // POLLIN and max 1, out becomes [5] and the call returns 1.
        bool ready = readyNow[i] || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        if (ready) out[count++] = handles[i];
    }
    return count;
}

}  // namespace sockets
