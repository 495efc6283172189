//! Must not compile: under the incomplete `specialization` feature a `Drop` impl of a projected
//! type would specialize the drop guard instead of conflicting with it, but the guard's
//! associated constant is not `default`, so the specializing impl is an error (E0520).
#![feature(specialization)]
#![allow(incomplete_features)]

#[kelvane::kelvane]
pub struct Guarded<T> {
    #[pin]
    value: T,
}

impl<T> Drop for Guarded<T> {
    fn drop(&mut self) {}
}
