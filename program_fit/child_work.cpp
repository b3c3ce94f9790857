/*
 * Runs a work function in a forked child that sends vectors of doubles back over a pipe, each
 * framed as a 64-bit count followed by the raw doubles; receive reads them back in order. If pipe
 * or fork fails, the work runs at once in this process and its messages queue in waiting_, which
 * receive then drains instead. The destructor closes the read end before waitpid, so a child still
 * writing ends rather than blocking.
 */
#include "program_fit/child_work.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iostream>

namespace {

bool write_all(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // Retries on EINTR; a zero or negative return is a failure, so a write that makes no
        // progress cannot loop.
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool read_all(int fd, void* data, std::size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        // A zero return is end of file, so a message cut short by the child's exit reads as false.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A message is its length, then its numbers.
void send(int fd, const ChildWork::Message& m) {
    const std::uint64_t count = m.size();
    // A failed write ends the child with status 1; nothing is thrown across the process boundary.
    if (!write_all(fd, &count, sizeof count) || !write_all(fd, m.data(), m.size() * sizeof(double)))
        _exit(1);
}

}  // namespace

ChildWork::ChildWork(const std::function<void(const Sender&)>& work) {
    int ends[2];
    // Whatever is buffered would be written twice, once by each process.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    if (pipe(ends) == 0) {
        pid_ = fork();
        if (pid_ == 0) {
            close(ends[0]);
            const int out = ends[1];
            try {
                work([out](const Message& m) { send(out, m); });
            } catch (...) {
                _exit(1);
            }
            // No exit handlers, no flushing of streams the parent owns.
            _exit(0);
        }
        // The parent drops its write end; otherwise read_all would never see end of file once the
        // child exits.
        close(ends[1]);
        if (pid_ > 0) {
            input_ = ends[0];
            return;
        }
        // Fork failed: the read end is useless, and the work falls through to run in this process.
        close(ends[0]);
    }
    pid_ = -1;
    work([this](const Message& m) { waiting_.push_back(m); });
}

ChildWork::~ChildWork() {
    if (input_ >= 0) close(input_);
    if (pid_ <= 0) return;
    int status = 0;
    // Retries waitpid on EINTR so the child is reaped.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

bool ChildWork::receive(Message& message) {
    // pid_ is -1 here exactly when the work ran in this process.
    if (pid_ <= 0) {
        if (waiting_.empty()) return false;
        message = waiting_.front();
        waiting_.pop_front();
        return true;
    }
    std::uint64_t count = 0;
    // The cap is 2^24 doubles (16,777,216, i.e. 128 MiB); a larger count returns false without
    // reading.
    if (!read_all(input_, &count, sizeof count) || count > (1u << 24)) return false;
    message.assign(count, 0.0);
    return read_all(input_, message.data(), count * sizeof(double));
}
