use kelvane::__private::WriteKelvaneOnTheItem;

// After the hidden form, the second `pin` is the duplicate.
#[derive(WriteKelvaneOnTheItem)]
#[pin(__private())]
#[pin(__private(PinnedDrop))]
#[pin]
struct AfterHidden;

// After any other list, the first one is.
#[derive(WriteKelvaneOnTheItem)]
#[pin(foo)]
#[pin(__private())]
struct AfterOther;

// The second attribute's own errors come first.
#[derive(WriteKelvaneOnTheItem)]
#[pin(__private())]
#[pin]
struct SecondBare;

#[derive(WriteKelvaneOnTheItem)]
#[pin(__private())]
#[pin(__private() x)]
struct SecondTrailing;

// Errors in the arguments never surface while a second `pin` is there.
#[derive(WriteKelvaneOnTheItem)]
#[pin(__private(Replace))]
#[pin(foo)]
struct ArgumentsNotRead;


fn main() {}
