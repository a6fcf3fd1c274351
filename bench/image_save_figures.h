// The benchmark's figures of saves into disk images.
#pragma once

namespace bench {

// A save of the worked example's pair into each kind of image, beside one into a host
// directory: the time, and the writes and bytes that reach the image.
void imageSaveFigures();

}  // namespace bench
