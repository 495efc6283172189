// After a rejected argument or field attribute, the item still gets what the other arguments ask
// for: each mistake is one error, and the uses of the projections report nothing more.
use std::pin::Pin;

use kelvane::{kelvane, pinned_drop};

#[kelvane(project_replce)]
struct Misspelled<F> {
    #[pin]
    future: F,
    polls: u32,
}

#[kelvane(Pinneddrop, project = GuardProj)]
struct Guard<F> {
    #[pin]
    future: F,
    polls: u32,
}

#[pinned_drop]
impl<F> PinnedDrop for Guard<F> {
    fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(!unpin)]
struct LowerCase<F> {
    #[pin]
    future: F,
}

#[kelvane(Unpin, project = BareProj, project_ref = BareRef)]
enum Bare<F> {
    Running(#[pin] F),
    Done(u32),
}

#[kelvane]
struct Always<F> {
    #[pin(always)]
    future: F,
    polls: u32,
}

// A rejected name gives way to the default one, and the method stays.
#[kelvane(project = Counted)]
struct Counted<F> {
    #[pin]
    future: F,
    polls: u32,
}

#[kelvane(project = StateProj, project_replace)]
enum State<F> {
    Running(#[pin] F),
    Done(u32),
}

fn uses<F>(
    misspelled: Pin<&mut Misspelled<F>>,
    guard: Pin<&mut Guard<F>>,
    lower: Pin<&mut LowerCase<F>>,
    bare: Pin<&mut Bare<F>>,
    always: Pin<&mut Always<F>>,
    counted: Pin<&mut Counted<F>>,
    state: Pin<&mut State<F>>,
) {
    let _: &mut u32 = misspelled.project().polls;
    let GuardProj { future: _, polls } = guard.project();
    *polls += 1;
    let _: Pin<&mut F> = lower.project().future;
    if let BareProj::Done(done) = bare.project() {
        *done += 1;
    }
    let _: Pin<&mut F> = always.project().future;
    *counted.project().polls += 1;
    let _ = state.project_replace(State::Done(0));
}

// A `crate` path beside a rejected argument still leads to the item and its projections.
#[kelvane(foo, crate = ::kelvane)]
struct WithCrate<F> {
    #[pin]
    future: F,
    polls: u32,
}

fn with_crate<F>(value: Pin<&mut WithCrate<F>>) {
    *value.project().polls += 1;
}

fn main() {}
