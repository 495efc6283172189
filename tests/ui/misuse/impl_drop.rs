use kelvane::kelvane;

#[kelvane]
struct Plain {
    #[pin]
    field: u8,
}

impl Drop for Plain {
    fn drop(&mut self) {}
}

#[kelvane]
struct Generic<T> {
    #[pin]
    field: T,
}

impl<T> Drop for Generic<T> {
    fn drop(&mut self) {}
}

#[kelvane(project = EnumProj)]
enum Enum {
    A(#[pin] u8),
}

impl Drop for Enum {
    fn drop(&mut self) {}
}

fn main() {}
