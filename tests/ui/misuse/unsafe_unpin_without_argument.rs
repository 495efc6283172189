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

fn main() {}
