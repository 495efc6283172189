// An `unsafe impl UnsafeUnpin` decides nothing for a type declared without the argument, in
// either of the other modes or outside the attribute, and says which argument is missing.
use kelvane::{kelvane, UnsafeUnpin};

#[kelvane]
struct Automatic<T> {
    #[pin]
    field: T,
}

unsafe impl<T: Unpin> UnsafeUnpin for Automatic<T> {}

#[kelvane(!Unpin)]
struct Never {
    #[pin]
    field: u8,
}

unsafe impl UnsafeUnpin for Never {}

struct Plain;

unsafe impl UnsafeUnpin for Plain {}

fn main() {}
