// Serial devices opened raw, for the threads inside the station's process
// that speak a binary protocol on one (the KISS TNC behind "kiss:DEVICE"):
// 8 data bits, no parity, one stop bit, no flow control, nothing echoed or
// translated.  The station's own serial ports are in platform.h.
#pragma once

#include <cstddef>
#include <string>

// The device at path, at the baud rate; the descriptor does not block.  -1
// with a reason when it cannot be opened or is no character device (a file
// under that name is left alone).
int DeviceOpenRaw(const std::string& path, long baud, std::string& error);
// As read(2) and write(2): the count of bytes, 0 for a read when the device
// is gone, -1 with errno set.
long DeviceRead(int fd, char* buf, size_t n);
long DeviceWrite(int fd, const char* data, size_t n);
void DeviceClose(int fd);
