use kelvane::__private::__KelvaneInternalDerive;

// After the hidden form, the second `pin` is the duplicate.
#[derive(__KelvaneInternalDerive)]
#[pin(__private())]
#[pin(__private(PinnedDrop))]
#[pin]
struct AfterHidden;

// After any other list, the first one is.
#[derive(__KelvaneInternalDerive)]
#[pin(foo)]
#[pin(__private())]
struct AfterOther;

// The second attribute's own errors come first.
#[derive(__KelvaneInternalDerive)]
#[pin(__private())]
#[pin]
struct SecondBare;

#[derive(__KelvaneInternalDerive)]
#[pin(__private())]
#[pin(__private() x)]
struct SecondTrailing;

// Errors in the arguments never surface while a second `pin` is there.
#[derive(__KelvaneInternalDerive)]
#[pin(__private(Replace))]
#[pin(foo)]
struct ArgumentsNotRead;


fn main() {}
