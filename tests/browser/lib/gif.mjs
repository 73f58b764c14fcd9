// Just enough GIF for the tests: an animated picture whose frames are each
// of one colour, each shown for its own time, looping for ever.
const le16 = (n) => [n & 0xff, n >> 8];

// frames: [{ colour: [r, g, b], ms }], at most four.
export function animatedGif(width, height, frames) {
  const palette = [0, 1, 2, 3].map((i) => frames[i]?.colour || [0, 0, 0]);
  const bytes = [
    ...Buffer.from('GIF89a'), ...le16(width), ...le16(height),
    0x91, 0, 0, // a global table of 4 colours
    ...palette.flat(),
    0x21, 0xff, 11, ...Buffer.from('NETSCAPE2.0'), 3, 1, 0, 0, 0, // loop for ever
  ];
  frames.forEach((frame, index) => {
    bytes.push(0x21, 0xf9, 4, 0x04, ...le16(Math.round(frame.ms / 10)), 0, 0); // delay, keep the frame
    bytes.push(0x2c, 0, 0, 0, 0, ...le16(width), ...le16(height), 0);
    // LZW with 2-bit pixels: 3-bit codes, a clear code before every two
    // pixels so that the code table never grows (no compression, and
    // none needed).
    const CLEAR = 4;
    const END = 5;
    const codes = [];
    for (let i = 0; i < width * height; i += 2) codes.push(CLEAR, index, ...(i + 1 < width * height ? [index] : []));
    codes.push(END);
    const data = [];
    let bits = 0;
    let used = 0;
    for (const code of codes) {
      bits |= code << used;
      used += 3;
      while (used >= 8) {
        data.push(bits & 0xff);
        bits >>= 8;
        used -= 8;
      }
    }
    if (used) data.push(bits & 0xff);
    bytes.push(2);
    for (let at = 0; at < data.length; at += 255) {
      const block = data.slice(at, at + 255);
      bytes.push(block.length, ...block);
    }
    bytes.push(0);
  });
  bytes.push(0x3b);
  return Buffer.from(bytes);
}
