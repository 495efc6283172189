//! The run-time checks of the items that each crate of this directory declares in its own way:
//! `Counted` with `project_replace`, `State` with every projection named, and `Registered`
//! with a drop routine.

use core::cell::Cell;
use core::marker::PhantomPinned;
use core::pin::{pin, Pin};

use super::{Counted, Registered, State, StateOwn, StateProj, StateRef};

#[test]
fn struct_projects_and_replaces() {
    let mut counted = pin!(Counted {
        inner: PhantomPinned,
        polls: 1,
    });
    let this = counted.as_mut().project();
    let _: Pin<&mut PhantomPinned> = this.inner;
    *this.polls += 1;
    assert_eq!(*counted.as_ref().project_ref().polls, 2);
    let old = counted.as_mut().project_replace(Counted {
        inner: PhantomPinned,
        polls: 0,
    });
    assert_eq!((old.polls, counted.polls), (2, 0));
}

#[test]
fn enum_projects_and_replaces() {
    let mut state = pin!(State::Running(7_u8));
    let StateProj::Running(future) = state.as_mut().project() else {
        unreachable!("the state is `Running`");
    };
    assert_eq!(*future, 7);
    let StateOwn::Running(_) = state.as_mut().project_replace(State::Done(8)) else {
        unreachable!("the state was `Running`");
    };
    let StateRef::Done(output) = state.as_ref().project_ref() else {
        unreachable!("the state is `Done`");
    };
    assert_eq!(*output, 8);
}

#[test]
fn drop_routine_runs_once() {
    let drops = Cell::new(0);
    {
        let mut registered = pin!(Registered {
            value: PhantomPinned,
            drops: &drops,
        });
        let _: Pin<&mut PhantomPinned> = registered.as_mut().project().value;
    }
    assert_eq!(drops.get(), 1);
}
